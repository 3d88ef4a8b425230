// The weapon loading screen on the generated gunships: the camera's weapon loading shot,
// the boards and gauges it shows, the station and load keys, and leaving.

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

#include "engine/3d/3d_environment.h"
#include "engine/3d/3d_objects.h"
#include "engine/platform/paths.h"
#include "engine/system/timing.h"
#include "source/dynamics/dynamics.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_messages.h"
#include "source/entity/special/session/session.h"
#include "source/global_options.h"
#include "source/view3d/view3d_main.h"
#include "source/weapon_loading/weapon_loading.h"
#include "tests/mobile/mobile_fixture.h"
#include "tests/support/demo_objects.h"
#include "tests/support/test_support.h"

namespace {

// Built once and shared by the tests of the suite. It is at file level because the static set-up
// and tear-down functions, which have no fixture object, make and release it.
std::unique_ptr<demo_objects> objects;
// What the gunship hook returns. Setting it to null turns a helicopter that still exists into one
// that is not the player's.
entity *player;

// The last five slots hold the real weapon loading functions, so the camera drives the screen as
// it does in the game. The view is reported as external and mode requests are accepted, so no
// action here is stopped by the view.
const camera_game_functions loading_functions = {
	[] { return (int)CAMERA_VIEW_MODE_EXTERNAL; },
	[](int) { return 1; },
	nullptr,
	nullptr,
	nullptr,
	nullptr,
	enter_weapon_loading,
	leave_weapon_loading,
	animate_weapon_loading_boards,
	hide_weapon_loading_sub_objects,
	refresh_weapon_loading_choices,
};

struct WeaponLoadingOverDemoMap : MobileTest
{
	static void SetUpTestSuite() { objects = std::make_unique<demo_objects>(); }
	static void TearDownTestSuite() { objects.reset(); }

	entity *camera = nullptr;

	void SetUp() override
	{
		// A fatal failure here skips the test body, which could not run without the objects.
		ASSERT_TRUE(objects && objects->ready);
		MobileTest::SetUp();
		overload_helicopter_functions();
		overload_helicopter_message_responses();
		overload_camera_functions();
		overload_camera_message_responses();
		set_camera_game_functions(&loading_functions);
		// The screen is initialised before there is a camera that could call into it through the
		// table set above.
		initialise_weapon_loading();
		entity_comms_game.get_gunship_entity = [] { return player; };
		camera = create_camera_entity();
		set_fatal_errors_throw(true);
	}

	void TearDown() override
	{
		// Some tests end with the screen open and others with it closed, so it is left in either
		// case, and before the base teardown takes the gunship and its 3D object away.
		leave_weapon_loading();
		deinitialise_weapon_loading();
		entity_comms_game.get_gunship_entity = nullptr;
		set_raw_gunship_entity(nullptr);
		player = nullptr;
		set_camera_game_functions(nullptr);
		MobileTest::TearDown();
	}

	entity *gunship_of_type(int gunship_type)
	{
		// The options are set before the helicopter is made, because its side is read back from
		// them: type 0 plays side 1, the other type side 2.
		global_options.gunship_type = gunship_type;
		global_options.player_side = gunship_type == 0 ? 1 : 2;
		// The attributes come in runs of kind, type and value, with three values for the position,
		// and ENTITY_ATTR_END has to close the list. The gunship starts landed.
		player = create_local_entity(ENTITY_TYPE_HELICOPTER, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, get_gunship_type_sub_type(gunship_type),
			ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, global_options.player_side, ENTITY_ATTR_INT_VALUE, INT_TYPE_OPERATIONAL_STATE,
			(int)OPERATIONAL_STATE_LANDED, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 3000.0, 10.0, 3000.0, ENTITY_ATTR_END);
		return player;
	}

	object_3d_instance *instance(void) { return static_cast<object_3d_instance *>(get_local_entity_ptr_value(player, PTR_TYPE_INSTANCE_3D_OBJECT)); }

	// The visible flag of the first sub-object of the type.
	int visible(int sub_object_type)
	{
		object_3d_sub_object_search_data found;
		// A missing sub-object gives -1, so a check for 0 fails on it instead of taking it for a
		// hidden one. The tests compare with 1, which relies on the visible flag being the lowest
		// bit.
		if (!find_sub_object_type(instance(), sub_object_type, 0, &found))
			return -1;
		return found.result_sub_object->flags & SUB_OBJECT_INSTANCE_VISIBLE;
	}

	// Takes the same way as a player's request: the camera checks the gunship, enters the mode and
	// only then calls enter_weapon_loading through the table.
	void open(void) { notify_local_entity(SET_CAMERA_ACTION, camera, nullptr, (int)CAMERA_ACTION_WEAPON_LOADING); }

	const weapon_loading_station &station(int s)
	{
		int count;
		// The index is not compared with the count, so the caller has to pass one that this
		// gunship has.
		return get_weapon_loading_stations(get_weapon_loading_gunship_type(), &count)[s];
	}

	// current_choice is a position in the station's list; the result is the weapon found there,
	// which can be compared with a configuration.
	int load(int s) { return station(s).choices[station(s).current_choice]; }
};

}  // namespace

TEST_F(WeaponLoadingOverDemoMap, TheBoardsAndGaugesAreHiddenUntilTheCameraShowsTheGunshipLoading)
{
	gunship_of_type(0);
	// Sub-object types: first the four selected boards, then their four unselected twins, then 48
	// and 49, which show whenever the screen is open, 50 and 51 for the repair gauge and 17 for
	// the floodlight.
	for (int type : {39, 43, 45, 53, 38, 42, 44, 52, 48, 49, 50, 51, 17})
		EXPECT_EQ(visible(type), 0) << type;
	open();
	ASSERT_EQ(get_local_entity_int_value(camera, INT_TYPE_CAMERA_MODE), CAMERA_MODE_WEAPON_LOADING);
	EXPECT_EQ(get_external_view_entity(), player);
	EXPECT_EQ(weapon_loading.active, 1);
	EXPECT_EQ(dynamics_hold, 1);
	EXPECT_EQ(weapon_loading.current_station, 0);
	// the current station's board is the selected one, the others' the unselected
	EXPECT_EQ(visible(39), 1);
	EXPECT_EQ(visible(38), 0);
	for (int type : {43, 45, 53})
		EXPECT_EQ(visible(type), 0) << type;
	for (int type : {42, 44, 52, 48, 49})
		EXPECT_EQ(visible(type), 1) << type;
	EXPECT_EQ(visible(50), 0) << "nothing is being repaired";
	EXPECT_EQ(visible(17), 0) << "no floodlight by day";
	// the loads shown are the gunship's configuration
	int s0, s2, s4;
	// A configuration describes stations 0, 1 and 2 only. The gun's station is not part of it, so
	// its load is compared with the round itself.
	get_weapon_configuration_stations(get_local_entity_int_value(player, INT_TYPE_WEAPON_CONFIG_TYPE), &s0, &s2, &s4);
	EXPECT_EQ(load(0), s0);
	EXPECT_EQ(load(1), s2);
	EXPECT_EQ(load(2), s4);
	EXPECT_EQ(load(3), WEAPON_M230_30MM_ROUND);
	EXPECT_NE(weapon_loading.fuel_gauge_font, -1);

	// the camera's shot unfolds the boards to its end
	set_delta_time(0.25f);
	// Ten seconds in all, more than the shot needs. The time must stop exactly at the duration and
	// not run past it.
	for (int frame = 0; frame < 40; frame++)
		update_camera(camera);
	EXPECT_FLOAT_EQ(get_camera_data(camera)->weapon_loading_time, get_camera_data(camera)->weapon_loading_duration);

	// any action leaves the screen and hides everything again
	notify_local_entity(SET_CAMERA_ACTION, camera, nullptr, (int)CAMERA_ACTION_CHASE);
	EXPECT_EQ(weapon_loading.active, 0);
	EXPECT_EQ(dynamics_hold, 0);
	for (int type : {39, 42, 44, 52, 48, 49})
		EXPECT_EQ(visible(type), 0) << type;
}

TEST_F(WeaponLoadingOverDemoMap, TheCursorKeysPickAStationAndChangeItsLoadThroughTheGunshipsConfiguration)
{
	gunship_of_type(0);
	open();
	// Four stations form a ring: one step back from 0 gives 3, and the step forward further down
	// leads from 3 to 0 again.
	select_previous_weapon_loading_station();
	EXPECT_EQ(weapon_loading.current_station, 3) << "left from the first wraps to the last";
	EXPECT_EQ(visible(53), 1);
	// The result is 0 when nothing was changed and 1 when a new load was taken.
	EXPECT_EQ(select_next_weapon_loading_choice(), 0) << "the gun's station is fixed";
	select_next_weapon_loading_station();
	EXPECT_EQ(weapon_loading.current_station, 0);

	// the wing tips: a Stinger or none
	select_next_weapon_loading_station();
	select_next_weapon_loading_station();
	const int before = load(2);
	const int config_before = get_local_entity_int_value(player, INT_TYPE_WEAPON_CONFIG_TYPE);
	ASSERT_EQ(select_next_weapon_loading_choice(), 1);
	EXPECT_NE(load(2), before);
	// One configuration number stands for the loads of three stations, so changing one means
	// finding a number that keeps the other two. The checks below read the new number back station
	// by station.
	const int config = get_local_entity_int_value(player, INT_TYPE_WEAPON_CONFIG_TYPE);
	EXPECT_NE(config, config_before);
	int s0, s2, s4;
	get_weapon_configuration_stations(config, &s0, &s2, &s4);
	EXPECT_EQ(s4, load(2)) << "the gunship carries what the board shows";
	EXPECT_EQ(s0, load(0)) << "and the other stations keep theirs";
	EXPECT_EQ(s2, load(1));
	// and back
	ASSERT_EQ(select_previous_weapon_loading_choice(), 1);
	EXPECT_EQ(load(2), before);

	// a configuration set from elsewhere shows on the boards
	set_local_entity_int_value(player, INT_TYPE_WEAPON_CONFIG_TYPE, config);
	// Stepping back has put the old load on the board, so s4, taken from the changed
	// configuration, can only show there if the board follows the number just set.
	refresh_weapon_loading_choices();
	EXPECT_EQ(load(2), s4);
}

TEST_F(WeaponLoadingOverDemoMap, TheEasternGunshipHasThreeStationsAndAFixedCannon)
{
	gunship_of_type(1);
	open();
	ASSERT_EQ(weapon_loading.active, 1);
	int count;
	get_weapon_loading_stations(get_weapon_loading_gunship_type(), &count);
	EXPECT_EQ(count, 3);
	EXPECT_EQ(station(2).fixed, 1);
	int s0, s2;
	// This gunship has two stations to load, so its configuration is read by a function of its
	// own; the third station is the cannon.
	get_two_station_weapon_configuration(get_local_entity_int_value(player, INT_TYPE_WEAPON_CONFIG_TYPE), &s0, &s2);
	EXPECT_EQ(load(0), s0);
	EXPECT_EQ(load(1), s2);
	// Three steps round three stations end where they began. A count of four would leave the
	// cursor on 3.
	select_next_weapon_loading_station();
	select_next_weapon_loading_station();
	select_next_weapon_loading_station();
	EXPECT_EQ(weapon_loading.current_station, 0);
}

TEST_F(WeaponLoadingOverDemoMap, AnotherEntityThanThePlayersGunshipCannotBeShownLoading)
{
	gunship_of_type(0);
	// The helicopter stays in the world and is viewed, but the hook now returns null, so it no
	// longer counts as the player's gunship.
	entity *other = player;
	player = nullptr;
	set_external_view_entity(other);
	open();
	EXPECT_EQ(weapon_loading.active, 0);
	// Setting the mode directly has to be refused as the action is, since it does not pass through
	// the action's own checks.
	set_camera_mode(camera, CAMERA_MODE_WEAPON_LOADING, 0);
	EXPECT_EQ(get_local_entity_int_value(camera, INT_TYPE_CAMERA_MODE), CAMERA_MODE_CHASE);
}

// Each light on the environment's dynamic list counts.
int dynamic_light_count(void)
{
	// Walks the list of main_3d_env, which must exist; the test below creates it.
	int count = 0;
	for (light_3d *light = main_3d_env->dynamic_lights; light; light = light->next)
		count++;
	return count;
}

TEST_F(WeaponLoadingOverDemoMap, AtNightTheFloodlightIsLitOnceAndPutOutOnLeaving)
{
	// The floodlight needs an environment to be added to and a session to tell the time of day, so
	// this test makes both.
	main_3d_env = create_3d_environment();
	session_entity = create_bag(BAG_SESSION);
	// Night ends at 8 and starts again at 18. Both limits are tested from each side: 7.9 is lit
	// and 8.0 is not, 17.9 is not and 18.0 is.
	struct case_of_day
	{
		float hours;
		int lit;
	} cases[] = {{23.0f, 1}, {7.9f, 1}, {8.0f, 0}, {12.0f, 0}, {17.9f, 0}, {18.0f, 1}};
	gunship_of_type(0);
	for (const case_of_day &c : cases)
	{
		// The time of day is kept in seconds, so 18 hours are stored as 64800.
		set_local_entity_float_value(session_entity, FLOAT_TYPE_TIME_OF_DAY, c.hours * 3600.0f);
		open();
		ASSERT_EQ(weapon_loading.active, 1);
		update_weapon_loading_lights();
		// The lights are updated again and again while the screen is open, so a second call must
		// not add a second light.
		update_weapon_loading_lights();
		EXPECT_EQ(dynamic_light_count(), c.lit) << c.hours;
		EXPECT_EQ(weapon_loading.floodlight_added, c.lit) << c.hours;
		EXPECT_EQ(visible(17), c.lit) << c.hours;
		notify_local_entity(SET_CAMERA_ACTION, camera, nullptr, (int)CAMERA_ACTION_CHASE);
		// Leaving has to take the light off the list, or the next case would count it along with
		// its own.
		EXPECT_EQ(dynamic_light_count(), 0) << c.hours;
		EXPECT_EQ(visible(17), 0) << c.hours;
	}
	session_entity = nullptr;
	destroy_3d_environment(main_3d_env);
	// Cleared after the environment is destroyed, so that no later test finds a pointer to it.
	main_3d_env = nullptr;
}

TEST_F(WeaponLoadingOverDemoMap, TheRepairGaugeFillsWithTheRepairTimeSpent)
{
	gunship_of_type(0);
	// Lives on the stack and stands in as the current flight dynamics for this test only, so the
	// earlier pointer is kept and put back at the end.
	dynamics_record record{};
	dynamics_record *kept = current_flight_dynamics;
	current_flight_dynamics = &record;
	record.damage = DYNAMICS_DAMAGE_NONE | DYNAMICS_DAMAGE_LEFT_ENGINE;
	record.repair_damage = DYNAMICS_DAMAGE_LEFT_ENGINE;   // 30 s to repair
	open();
	ASSERT_EQ(weapon_loading.active, 1);
	// The bar is the share of the 30 seconds already spent: 15 left gives (30 - 15) / 30 = 0.5.
	// With 45 left it would be -0.5 and is held at 0.
	struct
	{
		float time_left;
		float bar;
	} cases[] = {{30.0f, 0.0f}, {15.0f, 0.5f}, {0.0f, 1.0f}, {45.0f, 0.0f}};
	for (const auto &c : cases)
	{
		record.repair_time = c.time_left;
		update_weapon_loading_gauges();
		EXPECT_EQ(visible(50), 1) << c.time_left;
		EXPECT_EQ(visible(51), 1) << c.time_left;
		object_3d_sub_object_search_data found;
		ASSERT_TRUE(find_sub_object_type(instance(), 51, 0, &found));
		EXPECT_FLOAT_EQ(found.result_sub_object->scale.y, c.bar) << c.time_left;
		// The bar grows along y alone, so its width must stay at 1.
		EXPECT_FLOAT_EQ(found.result_sub_object->scale.x, 1.0f) << c.time_left;
	}
	record.repair_damage = DYNAMICS_DAMAGE_NONE;
	update_weapon_loading_gauges();
	EXPECT_EQ(visible(51), 0) << "nothing left to repair";
	// Left here, while the local record is still the current one. The old pointer must be back
	// before the function returns, because the record ends with it.
	leave_weapon_loading();
	current_flight_dynamics = kept;
}
