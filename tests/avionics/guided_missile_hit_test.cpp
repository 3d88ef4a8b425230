// End to end in one process: the player's gunship, flying over the vehicles' flat world
// with the demo installation's 3D objects (a player's weapon strikes what its path
// meets on the shapes) under the entity update, picks the ground radar with its key, locks the tank the radar
// found, selects its guided missile with the weapon key and fires with the fire key; the
// missile flies under the same update and hits. The Falxon with a Hellfire, the Drask
// with an Ataka.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "engine/input/events.h"
#include "engine/platform/scan_codes.h"
#include "source/avionics/avionics.h"
#include "source/avionics/radar.h"
#include "source/avionics/targets.h"
#include "source/avionics/weapons.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/system/entity.h"
#include "source/global/avionics_access.h"
#include "source/global_options.h"
#include "tests/support/demo_objects.h"
#include "tests/vehicle/vehicle_world.h"

namespace
{
constexpr float frame = 1.0f / 30.0f;

struct gunship_case
{
	const char *name;
	int gunship_type;
	int sub_type;
	int missile;
};

void PrintTo(const gunship_case &c, std::ostream *os)
{
	*os << c.name;
}

std::unique_ptr<demo_objects> objects;

struct GuidedMissileHit : vehicle_world_fixture, testing::WithParamInterface<gunship_case>
{
	static void SetUpTestSuite() { objects = std::make_unique<demo_objects>(); }
	static void TearDownTestSuite() { objects.reset(); }

	global_options_data kept_options;
	entity_comms_game_functions kept_comms_game;
	entity *gunship = nullptr;
	entity *tank = nullptr;
	const vec3d home = {4000.0f, 40.0f, 1000.0f};

	void SetUp() override
	{
		ASSERT_TRUE(objects && objects->ready);
		vehicle_world_fixture::SetUp();
		overload_helicopter_functions();
		overload_helicopter_message_responses();
		kept_options = global_options;
		kept_comms_game = entity_comms_game;
		set_global_options_defaults();
		global_options.gunship_type = GetParam().gunship_type;
		global_options.player_side = 1;
		install_avionics();
		entity_comms_game.get_gunship_entity = get_gunship_entity;
		initialise_event_sets();
		push_empty_event_set();
		entity *group = create_bag(BAG_GROUP);
		gunship = create_local_entity(ENTITY_TYPE_HELICOPTER, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, GetParam().sub_type,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, 1, ENTITY_ATTR_INT_VALUE, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING, ENTITY_ATTR_VEC3D,
			VEC3D_TYPE_POSITION, (double)home.x, (double)home.y, (double)home.z, ENTITY_ATTR_ATTITUDE_ANGLES, 0.0, 0.0, 0.0, ENTITY_ATTR_PARENT,
			LIST_TYPE_MEMBER, group, ENTITY_ATTR_END);
		load(GetParam().missile);
		// an enemy tank 3 km ahead, within both gunships' radar ranges and the missiles' reach
		entity *enemy = create_test_group(2, 15);
		tank = create_test_vehicle_of_type(ENTITY_TYPE_ROUTED_VEHICLE, VEHICLE_M1A2_ABRAMS, enemy, {home.x, 0.0f, home.z + 3000.0f});
	}

	void TearDown() override
	{
		set_gunship_entity(nullptr);
		set_raw_gunship_entity(nullptr);
		deinitialise_event_sets();
		set_avionics_access_functions(nullptr);
		global_options = kept_options;
		entity_comms_game = kept_comms_game;
		vehicle_world_fixture::TearDown();
	}

	// A weapon configuration that carries the missile.
	void load(int missile)
	{
		for (int config = 1; config < NUM_WEAPON_CONFIGURATION_TYPES; config++)
			for (int package = 0; package < NUM_WEAPON_PACKAGES; package++)
			{
				int type, rotates;
				if (get_weapon_config_package(config, package, &type, &rotates) && type == missile)
				{
					set_local_entity_int_value(gunship, INT_TYPE_WEAPON_CONFIG_TYPE, config);
					initialise_weapon_package_status(gunship);
					return;
				}
			}
		FAIL() << "no configuration carries weapon " << missile;
	}

	void press(int key)
	{
		queue_key_event(key, KEY_STATE_DOWN);
		queue_key_event(key, KEY_STATE_UP);
		process_events();
	}

	// Entity updates until the condition holds, at most the seconds given.
	template <typename F>
	bool run_until(F condition, float seconds)
	{
		for (float t = 0.0f; t < seconds; t += frame)
		{
			update_vehicle_world(frame);
			if (condition())
				return true;
		}
		return false;
	}

	int selected_weapon(void) { return get_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON); }
	entity *target(void) { return get_local_entity_parent(gunship, LIST_TYPE_TARGET); }
};

TEST_P(GuidedMissileHit, TheGroundRadarLocksATankAndTheGuidedMissileHitsIt)
{
	const int missile_type = GetParam().missile;
	set_gunship_entity(gunship);
	ASSERT_EQ(avionics_initialised, 1);

	// the ground radar by its key; its sweep finds the tank and auto-targeting takes it
	press(KEY_INSERT);
	ASSERT_EQ(target_acquisition_system, TARGET_ACQUISITION_SYSTEM_GROUND_RADAR);
	ASSERT_TRUE(run_until([&] { return target() == tank; }, 10.0f));
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_RADAR_ON), 1);

	// numpad enter locks it
	press(KEY_NUMPAD_ENTER);
	update_vehicle_world(frame);
	EXPECT_EQ(ground_radar.target_locked, 1);
	EXPECT_EQ(gunship_target_locked, 1);

	// backspace steps through the loaded weapons to the missile
	for (int i = 0; i < NUM_ENTITY_SUB_TYPE_WEAPONS && selected_weapon() != missile_type; i++)
		press(KEY_BACKSPACE);
	ASSERT_EQ(selected_weapon(), missile_type);
	ASSERT_TRUE(run_until([] { return weapon_lock_type == WEAPON_LOCK_VALID; }, 2.0f)) << weapon_lock_type_names[weapon_lock_type];

	const int rounds = get_weapon_rounds_available(gunship, missile_type);
	const int damage_before = get_local_entity_int_value(tank, INT_TYPE_DAMAGE_LEVEL);
	press(KEY_SPACE);
	update_vehicle_world(frame);
	EXPECT_EQ(get_weapon_rounds_available(gunship, missile_type), rounds - 1);
	entity *missile = get_local_entity_first_child(gunship, LIST_TYPE_LAUNCHED_WEAPON);
	ASSERT_NE(missile, nullptr);
	EXPECT_EQ(get_local_entity_int_value(missile, INT_TYPE_ENTITY_SUB_TYPE), missile_type);
	EXPECT_EQ(get_local_entity_parent(missile, LIST_TYPE_TARGET), tank);

	// the missile flies under the entity update until it strikes
	int kill_code = WEAPON_KILL_CODE_OK;
	ASSERT_TRUE(run_until(
		[&] {
			kill_code = get_weapon_data(missile)->kill_code;
			return kill_code != WEAPON_KILL_CODE_OK;
		},
		20.0f));
	EXPECT_EQ(kill_code, WEAPON_KILL_CODE_HIT_TARGET);
	const int damage_after = get_local_entity_int_value(tank, INT_TYPE_DAMAGE_LEVEL);
	EXPECT_TRUE(damage_after < damage_before || !get_local_entity_int_value(tank, INT_TYPE_ALIVE)) << damage_before << " " << damage_after;
	update_vehicle_world(frame);
	EXPECT_EQ(get_local_entity_first_child(gunship, LIST_TYPE_LAUNCHED_WEAPON), nullptr);
}

const gunship_case gunship_cases[] = {
	{"Falxon", GUNSHIP_TYPE_FALXON, AIRCRAFT_AH64D_FALXON_LONGBOW, WEAPON_AGM114L_LONGBOW_HELLFIRE},
	{"Drask", GUNSHIP_TYPE_DRASK, AIRCRAFT_MI28N_DRASK_B, WEAPON_ATAKA},
};

INSTANTIATE_TEST_SUITE_P(Gunships, GuidedMissileHit, testing::ValuesIn(gunship_cases), [](const testing::TestParamInfo<gunship_case> &info) {
	return std::string(info.param.name);
});
}
