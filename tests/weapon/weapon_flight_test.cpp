// Weapons in flight, headless at a fixed frame time: steering, ballistic fall and drift,
// hit tests, decoys, and whole launches from armed stand-ins.

#include <cmath>
#include <memory>
#include <vector>

#include "engine/3d/3d_instances.h"
#include "engine/3d/3d_object_names.h"

#include "engine/system/timing.h"
#include "source/global/comms_model.h"
#include "source/entity/mobile/aircraft/aircraft.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/system/en_3d_objects.h"
#include "tests/support/demo_objects.h"
#include "tests/weapon/weapon_world.h"

namespace {

constexpr float frame = 1.0f / 30.0f;

// Adds two helpers to the world fixture: make_weapon creates a weapon without going through
// launch_weapon, and fly runs the world until that weapon is spent.
struct WeaponFlightTest : weapon_world_fixture
{
	// The weapon joins two lists, its launcher's launched weapons and its target's followers; a
	// null target leaves it unguided. Callers pass an index of their own only when two weapons
	// must take the same slot in turn.
	entity *make_weapon(int sub_type, entity *launcher, entity *target, int index = -1)
	{
		return create_local_entity(ENTITY_TYPE_WEAPON, index, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, sub_type, ENTITY_ATTR_INT_VALUE,
			INT_TYPE_WEAPON_BURST_SIZE, 1, ENTITY_ATTR_PARENT, LIST_TYPE_LAUNCHED_WEAPON, launcher, ENTITY_ATTR_PARENT, LIST_TYPE_TARGET, target,
			ENTITY_ATTR_END);
	}

	// Updates until the weapon's flight ends (or the time runs out): the kill code and the
	// seconds flown.
	int fly(entity *en, float seconds, float *flown, vec3d *last = nullptr)
	{
		// The weapon is looked up again by index after each update, because an update may destroy
		// it and the old pointer would then say nothing about the slot.
		const int index = get_local_entity_index(en);
		for (float t = 0.0f; t < seconds; t += frame)
		{
			update_weapon_world(frame);
			entity *now = get_local_entity_from_index(index);
			if (now->type != ENTITY_TYPE_WEAPON)
				return -1;
			// A kill code of 0 means still flying. Reaching the end of the loop also returns 0, so
			// a caller reads 0 as "time ran out with the weapon still there".
			const int code = get_local_entity_int_value(now, INT_TYPE_WEAPON_KILL_CODE);
			if (last)
				get_local_entity_vec3d(now, VEC3D_TYPE_POSITION, last);
			if (code)
			{
				*flown = t + frame;
				// t is the time at the start of the update, so a frame is added: a weapon spent in
				// the first update has flown 1/30 s, not 0.
				return code;
			}
		}
		*flown = seconds;
		return 0;
	}
};

vec3d forward_of(entity *en)
{
	// The third row of the attitude matrix is the forward axis. With heading, pitch and roll at
	// zero it is {0, 0, 1}, so heading 0 faces +z and a right turn brings x up.
	matrix3x3 m;
	get_local_entity_attitude_matrix(en, m);
	return {m[2][0], m[2][1], m[2][2]};
}

}  // namespace

TEST_F(WeaponFlightTest, TurnRateIsLimitedAndFadedInDuringTheInhibitTime)
{
	// A tenth of a second makes the sums easy: the full turn in one update is 98.1 / 50 * 0.1 =
	// 0.1962 rad.
	set_delta_time(0.1f);
	entity *launcher = create_test_armed({1000.0f, 200.0f, 1000.0f}, 0.0f, 0);
	entity *missile = make_weapon(WEAPON_AGM114K_HELLFIRE_II, launcher, nullptr);
	weapon *raw = get_weapon_data(missile);
	raw->mob.velocity = 50.0f;
	// an aim point square to the right: 90 degrees to turn
	const vec3d aim = {2000.0f, 200.0f, 1000.0f};
	struct step
	{
		// weapon_lifetime counts down from the burn time, so time flown is 3.996 less the
		// lifetime. 3.896 is 0.1 s into the flight, 3.496 is 0.5 s, and 2.0 is 1.996 s, past the
		// inhibit second.
		float lifetime;   // burn time 3.996, inhibit time 1
		float turn;       // expected turn this update
	};
	// Turn rate is sideways acceleration over speed, 98.1 / 50 = 1.962 rad/s. The three steps then
	// expect 0.001962, 0.04905 and 0.1962 rad.
	const float w = 98.1f / 50.0f;
	const step steps[] = {
		{3.896f, w * 0.1f * 0.01f},   // k = 0.1: k squared = 0.01
		{3.496f, w * 0.1f * 0.25f},
		{2.0f, w * 0.1f},             // after the inhibit time, the full rate
	};
	for (const step &s : steps)
	{
		// Attitude and speed go back to their starting values for each step; otherwise the turns
		// would add up, and another speed would change the allowed rate.
		get_3d_transformation_matrix(raw->mob.attitude, 0.0f, 0.0f, 0.0f);
		raw->mob.velocity = 50.0f;
		raw->weapon_lifetime = s.lifetime;
		vec3d position = raw->mob.position;
		steer_weapon_to_point(missile, &position, &aim);
		const vec3d f = forward_of(missile);
		// atan2 of x over z gives the heading from +z. The aim point is 90 degrees away, far more
		// than one update may turn, so the limit decides the result and not the angle left.
		EXPECT_NEAR(std::atan2(f.x, f.z), s.turn, 1e-4f) << s.lifetime;
		EXPECT_EQ(raw->kill_code, 0);
	}
}

TEST_F(WeaponFlightTest, AWeaponOnItsLineDoesNotTurnAndBehindOrAtTheAimPointEnds)
{
	entity *launcher = create_test_armed({1000.0f, 200.0f, 1000.0f}, 0.0f, 0);
	entity *missile = make_weapon(WEAPON_AGM114K_HELLFIRE_II, launcher, nullptr);
	weapon *raw = get_weapon_data(missile);
	raw->weapon_lifetime = 2.0f;
	vec3d position = raw->mob.position;
	// Straight ahead there is no angle to turn and so no defined turning axis. The NaN checks
	// guard against a division by that zero reaching the attitude.
	const vec3d ahead = {raw->mob.position.x, raw->mob.position.y, raw->mob.position.z + 500.0f};
	steer_weapon_to_point(missile, &position, &ahead);
	const vec3d f = forward_of(missile);
	EXPECT_FALSE(std::isnan(f.x) || std::isnan(f.y) || std::isnan(f.z));
	EXPECT_FLOAT_EQ(f.z, 1.0f);
	EXPECT_GT(position.z, raw->mob.position.z);

	const vec3d behind = {raw->mob.position.x, raw->mob.position.y, raw->mob.position.z - 500.0f};
	steer_weapon_to_point(missile, &position, &behind);
	EXPECT_EQ(raw->kill_code, WEAPON_KILL_CODE_OVERSHOT_TARGET);
	// The overshoot code is cleared by hand so that the next check sees only what the third call
	// sets.
	raw->kill_code = 0;
	const vec3d here = {raw->mob.position.x, raw->mob.position.y, raw->mob.position.z + 0.5f};
	steer_weapon_to_point(missile, &position, &here);
	EXPECT_EQ(raw->kill_code, WEAPON_KILL_CODE_HIT_TARGET);
}

TEST_F(WeaponFlightTest, TheHitTestTakesFiveMetresAndHalfASecond)
{
	entity *launcher = create_test_armed({1000.0f, 10.0f, 1000.0f}, 0.0f, 0);
	entity *tank = create_test_armed({1000.0f, 0.0f, 2000.0f}, 0.0f, 0);
	entity *shell = make_weapon(WEAPON_M256_120MM_ROUND, launcher, tank);
	// The speed turns the half second into a distance: at 100 m/s it is 50 m beyond the end of the
	// segment. The last two rows leave the tank 60 m and 70 m beyond it, 0.6 s and 0.7 s, so
	// neither is a hit.
	get_weapon_data(shell)->mob.velocity = 100.0f;
	struct row
	{
		vec3d from, to;
		int hit;
	};
	const row rows[] = {
		{{1004.0f, 0.0f, 1990.0f}, {1004.0f, 0.0f, 2010.0f}, 1},   // 4 m abeam
		{{1006.0f, 0.0f, 1990.0f}, {1006.0f, 0.0f, 2010.0f}, 0},   // 6 m
		{{1000.0f, 0.0f, 1900.0f}, {1000.0f, 0.0f, 1940.0f}, 0},   // the target beyond the segment
		{{1000.0f, 0.0f, 1900.0f}, {1000.0f, 0.0f, 1930.0f}, 0},   // 0.7 s away at 100 m/s
	};
	for (const row &r : rows)
	{
		// The hit test writes through this pointer, so it gets a copy and the table stays as it
		// is. On a hit the end point is pulled back to the closest approach, here from z 2010 to
		// 2000, level with the tank.
		vec3d to = r.to;
		EXPECT_EQ(check_weapon_hit_target(shell, tank, &r.from, &to), r.hit) << r.from.x << " " << r.to.z;
		if (r.hit)
		{
			EXPECT_NEAR(to.z, 2000.0f, 1e-3f);
		}
	}
}

TEST_F(WeaponFlightTest, AGuidedMissileFromAnAiLauncherHitsAStationaryTank3kmAway)
{
	entity *tank = create_test_armed({4000.0f, 0.0f, 2000.0f}, 0.0f, 0);
	entity *launcher = create_test_armed({1000.0f, 60.0f, 2000.0f}, WEAPON_PI * 0.5f, 3);   // facing +x
	// The launcher must be off any target list before it is inserted into the tank's; the launched
	// missile is then expected to take over this target.
	set_local_entity_parent(launcher, LIST_TYPE_TARGET, nullptr);
	insert_local_entity_into_parents_child_list(launcher, LIST_TYPE_TARGET, tank, nullptr);
	set_local_entity_int_value(launcher, INT_TYPE_SELECTED_WEAPON, WEAPON_AGM114K_HELLFIRE_II);
	ASSERT_EQ(get_weapon_rounds_available(launcher, WEAPON_AGM114K_HELLFIRE_II), 8);

	EXPECT_EQ(launch_weapon(launcher, WEAPON_AGM114K_HELLFIRE_II), 1);
	EXPECT_EQ(get_weapon_rounds_available(launcher, WEAPON_AGM114K_HELLFIRE_II), 7);
	entity *missile = get_local_entity_first_child(launcher, LIST_TYPE_LAUNCHED_WEAPON);
	ASSERT_NE(missile, nullptr);
	EXPECT_EQ(get_local_entity_parent(missile, LIST_TYPE_TARGET), tank);

	float flown;
	EXPECT_EQ(fly(missile, 15.0f, &flown), WEAPON_KILL_CODE_HIT_TARGET);
	EXPECT_LT(flown, 15.0f);
	// the detonation's direct strike on the target
	const int left = get_local_entity_int_value(tank, INT_TYPE_DAMAGE_LEVEL);
	// The tank's damage level is measured down from 3000, so a strike of 1800 to 2200 leaves
	// between 800 and 1200.
	EXPECT_GE(3000 - left, 1800);
	EXPECT_LE(3000 - left, 2200);
	update_weapon_world(frame);   // the update after the kill code destroys the weapon
	EXPECT_EQ(get_local_entity_first_child(launcher, LIST_TYPE_LAUNCHED_WEAPON), nullptr);
	// only the launcher is left aiming at the tank
	EXPECT_EQ(get_local_entity_first_child(tank, LIST_TYPE_TARGET), launcher);
	// With the launcher first in the tank's list and nothing after it, the destroyed missile has
	// left no link behind.
	EXPECT_EQ(get_local_entity_child_succ(launcher, LIST_TYPE_TARGET), nullptr);
}

TEST_F(WeaponFlightTest, AGunBurstTakesItsRoundsAtTheDatabaseRateWhateverTheFrameRate)
{
	entity *gunship = create_test_armed({1000.0f, 60.0f, 2000.0f}, 0.0f, 1);
	set_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON, WEAPON_M230_30MM_ROUND);
	struct rate
	{
		float frame_time;
		int updates;
	};
	// 3 s of trigger at 30 and at 60 updates per second: 625 rounds a minute either way
	for (const rate r : {rate{1.0f / 30.0f, 90}, rate{1.0f / 60.0f, 180}})
	{
		// Setting the configuration again refills the packages, so the second rate also counts
		// down from 1200. The burst timer is zeroed too, so no wait carries over from the first
		// rate.
		set_local_entity_int_value(gunship, INT_TYPE_WEAPON_CONFIG_TYPE, 1);
		set_local_entity_float_value(gunship, FLOAT_TYPE_WEAPON_BURST_TIMER, 0.0f);
		set_delta_time(r.frame_time);
		int created = 0;
		for (int i = 0; i < r.updates; i++)
		{
			entity *before = get_local_entity_first_child(gunship, LIST_TYPE_LAUNCHED_WEAPON);
			launch_weapon(gunship, WEAPON_M230_30MM_ROUND);
			entity *after = get_local_entity_first_child(gunship, LIST_TYPE_LAUNCHED_WEAPON);
			// A new weapon goes to the head of the launcher's list, so a changed first child means
			// a launch. One weapon may stand for several rounds, so burst sizes are added up and
			// not launches; the sum must match the rounds taken from the store.
			if (after != before)
				created += get_local_entity_int_value(after, INT_TYPE_WEAPON_BURST_SIZE);
		}
		const int fired = 1200 - get_weapon_rounds_available(gunship, WEAPON_M230_30MM_ROUND);
		EXPECT_EQ(fired, created);
		// Integer division makes 625 * 3 / 60 equal 31 (31.25 exactly), and the tolerance of one
		// accepts 30 to 32 rounds.
		EXPECT_NEAR(fired, 625 * 3 / 60, 1) << r.frame_time;
	}
	// the weapon runs dry: with nothing left the selection moves on (the gun was the only weapon)
	set_delta_time(1.0f / 30.0f);
	// Leaves a single round in the cannon's package, so the next launch empties it.
	get_test_armed(gunship)->status[2].number = 1;
	set_local_entity_float_value(gunship, FLOAT_TYPE_WEAPON_BURST_TIMER, 0.0f);
	launch_weapon(gunship, WEAPON_M230_30MM_ROUND);
	EXPECT_EQ(get_weapon_rounds_available(gunship, WEAPON_M230_30MM_ROUND), 0);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON), 0);
	entity *last = get_local_entity_first_child(gunship, LIST_TYPE_LAUNCHED_WEAPON);
	launch_weapon(gunship, WEAPON_M230_30MM_ROUND);   // nothing left: nothing made
	EXPECT_EQ(get_local_entity_first_child(gunship, LIST_TYPE_LAUNCHED_WEAPON), last);
}

TEST_F(WeaponFlightTest, AShellFiredFlatFallsToTheGroundWithAFixedDrift)
{
	// Facing +x, so x measures the distance flown and z the sideways drift. A fall from 20 m takes
	// sqrt(2 * 20 / 9.81), about 2.02 s, whatever the muzzle speed.
	entity *gun = create_test_armed({500.0f, 20.0f, 2000.0f}, WEAPON_PI * 0.5f, 0);
	struct shot
	{
		int sub_type;
	};
	for (const shot s : {shot{WEAPON_M256_120MM_ROUND}, shot{WEAPON_M270_227MM_ROCKET}})
	{
		entity *shell = make_weapon(s.sub_type, gun, nullptr);
		ASSERT_NE(shell, nullptr);
		const int index = get_local_entity_index(shell);
		float flown;
		vec3d last;
		const int code = fly(shell, 20.0f, &flown, &last);
		EXPECT_EQ(code, WEAPON_KILL_CODE_HIT_LAND) << s.sub_type;
		// a fall from 20 m takes about 2 s
		EXPECT_NEAR(flown, 2.0f, 0.15f) << s.sub_type;
		EXPECT_NEAR(last.y, 0.0f, 0.5f);
		if (s.sub_type == WEAPON_M256_120MM_ROUND)
		{
			// sideways drift: the error ratio of the distance flown, the weapon's own
			const float across = last.z - 2000.0f;
			// The random value is scaled around 16384 to a signed factor. For example, 24576 gives
			// 0.5, and after 800 m the drift is 0.0125 * 800 * 0.5 = 5 m. The shell is read here
			// while its entity still exists.
			const float expected = 0.0125f * (last.x - 500.0f) * (float)(get_weapon_random_value(get_local_entity_from_index(index), 2) - 16384) / 16384.0f;
			EXPECT_NEAR(across, expected, 0.5f);
		}
		// Removes the spent shell before the next one is fired.
		update_weapon_world(frame);
	}
}

TEST_F(WeaponFlightTest, FlaresPullInfraRedMissilesAtTheExpectedRate)
{
	// A fixed seed makes the count of pulled missiles the same on each run.
	set_random_seed(12345);
	entity *launcher = create_test_armed({1000.0f, 0.0f, 1000.0f}, 0.0f, 0);
	entity *helicopter = create_test_armed({1000.0f, 200.0f, 3000.0f}, 0.0f, 0);
	const int trials = 2000;
	int pulled = 0, radar_pulled = 0;
	for (int i = 0; i < trials; i++)
	{
		entity *stinger = make_weapon(WEAPON_FIM92A_STINGER, launcher, helicopter);
		entity *sparrow = make_weapon(WEAPON_SEA_SPARROW, launcher, helicopter);
		entity *flare = make_weapon(WEAPON_FLARE, helicopter, nullptr);
		// A timer already below zero makes the pulse due at once, even with a frame time of zero,
		// so each trial gets exactly one pulse. The pulse then rearms the timer to between 0.4 and
		// 0.6 s.
		get_weapon_data(flare)->decoy_timer = -1.0f;
		set_delta_time(0.0f);
		update_decoy_pulse(flare);
		pulled += get_local_entity_parent(stinger, LIST_TYPE_TARGET) == flare;
		radar_pulled += get_local_entity_parent(sparrow, LIST_TYPE_TARGET) == flare;
		EXPECT_GE(get_weapon_data(flare)->decoy_timer, 0.4f);
		EXPECT_LE(get_weapon_data(flare)->decoy_timer, 0.6f);
		// the flare going sends the missile it pulled back to the helicopter
		destroy_local_entity(flare);
		EXPECT_EQ(get_local_entity_parent(stinger, LIST_TYPE_TARGET), helicopter);
		// Both missiles go before the next trial, so that a new flare finds only its own pair.
		destroy_local_entity(stinger);
		destroy_local_entity(sparrow);
	}
	// One pull in ten is expected. Over 2000 trials the standard deviation is about 0.0067, so
	// 0.02 allows some three of them, or 160 to 240 pulls.
	EXPECT_NEAR((double)pulled / trials, 0.1, 0.02);
	EXPECT_EQ(radar_pulled, 0);
}

TEST_F(WeaponFlightTest, AServerAndAClientMakeTheSameWeaponAlike)
{
	entity *launcher = create_test_armed({1000.0f, 60.0f, 2000.0f}, 0.0f, 3);
	for (int sub_type : {WEAPON_AGM114K_HELLFIRE_II, WEAPON_CHAFF, WEAPON_M230_30MM_ROUND})
	{
		set_local_entity_int_value(launcher, INT_TYPE_WEAPON_CONFIG_TYPE, 3);
		// Both sides use this index, one after the other. The launch call on the client carries no
		// speed or cruise time, so equal values must come from the type, the launcher and the
		// index.
		const int index = 5000 + sub_type;
		set_comms_model(COMMS_MODEL_SERVER);
		entity *server = make_weapon(sub_type, launcher, nullptr, index);
		const float speed = get_local_entity_float_value(server, FLOAT_TYPE_VELOCITY);
		const float cruise = get_weapon_total_cruise_time(server);
		// Frees the slot, which the client's copy needs next.
		destroy_local_entity(server);

		set_comms_model(COMMS_MODEL_CLIENT);
		set_comms_data_flow(1);
		launch_weapon_worker(launcher, sub_type, index, 1, nullptr);
		set_comms_data_flow(0);
		entity *client = get_local_entity_from_index(index);
		ASSERT_EQ(client->type, ENTITY_TYPE_WEAPON);
		EXPECT_EQ(get_local_entity_float_value(client, FLOAT_TYPE_VELOCITY), speed);
		EXPECT_EQ(get_weapon_total_cruise_time(client), cruise);
		destroy_local_entity(client);
		set_comms_model(COMMS_MODEL_SERVER);
	}
	// what a peer names beyond the tables makes nothing
	set_comms_model(COMMS_MODEL_CLIENT);
	set_comms_data_flow(1);
	const int before = get_local_entity_count();
	// 70 and -3 lie outside the weapon types, and 500 outside the packages. The entity count is
	// compared because a refused call has no weapon to look at.
	entity_comms_game.create_client_server_weapon(launcher, 70, 6000, 1, nullptr);
	entity_comms_game.create_client_server_weapon(launcher, -3, 6000, 1, nullptr);
	entity_comms_game.damage_client_server_weapon_package(launcher, 0, 500, 1);
	EXPECT_EQ(get_local_entity_count(), before);
	set_comms_data_flow(0);
	set_comms_model(COMMS_MODEL_SERVER);
}

namespace {

std::unique_ptr<demo_objects> objects;

// The turrets turn the sub-objects of a real shape: the demo installation's.
struct WeaponTurretOverDemoObjects : WeaponFlightTest
{
	// The shapes are loaded once for the suite and released after its last test.
	static void SetUpTestSuite() { objects = std::make_unique<demo_objects>(); }
	static void TearDownTestSuite() { objects.reset(); }
	void SetUp() override
	{
		// A fatal failure in SetUp keeps the test body from running, so no turret test starts
		// without the shapes.
		ASSERT_TRUE(objects && objects->ready);
		WeaponFlightTest::SetUp();
	}

	// The eastern gunship's cannon (high explosive and armour piercing on one mount,
	// masks 12) with a target to the right and behind.
	entity *cannon_with_target(int scene)
	{
		// Mask 12 is binary 1100, bits 2 and 3, which is why the tests compare status[2] with
		// status[3].
		entity *gunship = create_test_armed({1000.0f, 60.0f, 2000.0f}, 0.0f, 51);
		if (scene)
			get_test_armed(gunship)->instance = create_object_3d_instance(scene);
		// The target is 1000 m to the right and 500 m behind, a heading of atan2(1000, -500),
		// about 2.03 rad. That is past the mount's limit of 1.9199, so the turret must stop short
		// of it.
		entity *target = create_test_armed({2000.0f, 60.0f, 1500.0f}, 0.0f, 0);
		insert_local_entity_into_parents_child_list(gunship, LIST_TYPE_TARGET, target, nullptr);
		set_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON, WEAPON_2A42_30MM_AP_ROUND);
		return gunship;
	}
};

int eastern_gunship_scene(void)
{
	return aircraft_database[get_gunship_type_sub_type(1)].default_3d_shape;
}

}  // namespace

TEST_F(WeaponTurretOverDemoObjects, ATurretSharedByTwoPackagesTurnsTogetherAtItsRate)
{
	entity *gunship = cannon_with_target(eastern_gunship_scene());
	const weapon_package_status *status = get_test_armed(gunship)->status;
	set_delta_time(0.1f);
	update_weapon_system_heading_and_pitch(gunship);
	// One update of 0.1 s turns 0.15708 rad, which is 90 degrees a second. The limit is reached
	// after 13 updates, so the 20 that follow are more than enough.
	EXPECT_NEAR(status[3].weapon_system_heading, 0.15708f, 1e-4f);
	EXPECT_EQ(status[2].weapon_system_heading, status[3].weapon_system_heading);
	for (int i = 0; i < 20; i++)
		update_weapon_system_heading_and_pitch(gunship);
	// the mount stops at its limit, 1.9199 rad, and its heading part shows it
	EXPECT_NEAR(status[3].weapon_system_heading, 1.9199f, 1e-4f);
	EXPECT_EQ(status[2].weapon_system_heading, status[3].weapon_system_heading);
	// The search result points at the part inside the instance, so the same result shows the
	// part's new heading after the cannon has gone back to rest.
	object_3d_sub_object_search_data heading_part;
	ASSERT_TRUE(find_sub_object_type(get_test_armed(gunship)->instance, 3, get_weapon_configuration(51)[3].heading_depth, &heading_part));
	EXPECT_EQ(heading_part.result_sub_object->heading, status[3].weapon_system_heading);

	// another weapon selected: the cannon goes back to rest
	set_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON, WEAPON_CHAFF);
	// Twenty updates can turn 3.14 rad, more than the 1.92 to undo. The exact comparison with zero
	// demands that the last step stops at rest without passing it.
	for (int i = 0; i < 20; i++)
		update_weapon_system_heading_and_pitch(gunship);
	EXPECT_EQ(status[2].weapon_system_heading, 0.0f);
	EXPECT_EQ(status[3].weapon_system_heading, 0.0f);
	EXPECT_EQ(heading_part.result_sub_object->heading, 0.0f);
}

TEST_F(WeaponTurretOverDemoObjects, AShapeWithoutTheTurretsPartsEndsThePassAndTurnsNothing)
{
	struct shape
	{
		const char *what;
		int scene;
	} shapes[] = {{"no shape at all", 0}, {"a shape without turret parts", OBJECT_3D_HORIZON}};
	set_delta_time(0.1f);
	for (const shape &c : shapes)
	{
		entity *gunship = cannon_with_target(c.scene);
		weapon_package_status *status = get_test_armed(gunship)->status;
		// With parts, five updates would have turned the mount about 0.79 rad, so zeros here show
		// that nothing moved.
		for (int i = 0; i < 5; i++)
			update_weapon_system_heading_and_pitch(gunship);
		for (int p = 0; p < 4; p++)
		{
			EXPECT_EQ(status[p].weapon_system_heading, 0.0f) << c.what << " package " << p;
			EXPECT_EQ(status[p].weapon_system_pitch, 0.0f) << c.what << " package " << p;
		}
		// a turret that has turned and loses its target goes back to rest only with parts
		status[3].weapon_system_heading = status[2].weapon_system_heading = 1.0f;
		set_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON, WEAPON_CHAFF);
		update_weapon_system_heading_and_pitch(gunship);
		// A mount with parts would have come back to about 0.84 in this one update.
		EXPECT_EQ(status[3].weapon_system_heading, 1.0f) << c.what;
	}
}

TEST_F(WeaponFlightTest, ASmokeGrenadeComesToRestAndLiesUntilItsLifetimeEnds)
{
	entity *tank = create_test_armed({1000.0f, 3.0f, 2000.0f}, 0.0f, 0);
	entity *grenade = make_weapon(WEAPON_SMOKE_GRENADE, tank, nullptr);
	ASSERT_NE(grenade, nullptr);
	const int index = get_local_entity_index(grenade);
	float flown = 0.0f;
	// Still flying after 10 s by its kill code: coming to rest on the ground does not end a smoke
	// grenade, only its lifetime does.
	EXPECT_EQ(fly(grenade, 10.0f, &flown), 0);
	EXPECT_EQ(get_local_entity_int_value(grenade, INT_TYPE_WEAPON_ON_GROUND), 1);
	EXPECT_EQ(get_local_entity_float_value(grenade, FLOAT_TYPE_VELOCITY), 0.0f);
	const float lifetime = get_weapon_total_cruise_time(grenade);
	EXPECT_GE(lifetime, 45.0f);
	EXPECT_LE(lifetime, 60.0f);
	// 61 s outlasts the longest lifetime of 60. The 10 s already flown are added below: a lifetime
	// of 52 s should end 42 s into this second run.
	EXPECT_EQ(fly(grenade, 61.0f, &flown), WEAPON_KILL_CODE_EXPIRED);
	EXPECT_NEAR(flown + 10.0f, lifetime, 0.1f);
	update_weapon_world(frame);
	EXPECT_NE(get_local_entity_from_index(index)->type, ENTITY_TYPE_WEAPON);
}

TEST_F(WeaponFlightTest, AClientCopyStopsBeingDrawnWhenItsFlightEndsAndWaitsForTheServer)
{
	entity *gun = create_test_armed({500.0f, 20.0f, 2000.0f}, WEAPON_PI * 0.5f, 0);
	entity *shell = make_weapon(WEAPON_M256_120MM_ROUND, gun, nullptr);
	// The shell is made as the server and then flown as a client, so only the ending of the flight
	// differs from the server's case, where the next update destroys the weapon.
	set_comms_model(COMMS_MODEL_CLIENT);
	float flown;
	EXPECT_EQ(fly(shell, 5.0f, &flown), WEAPON_KILL_CODE_HIT_LAND);
	EXPECT_EQ(get_local_entity_int_value(shell, INT_TYPE_KILL_NEXT_UPDATE), 1);
	update_weapon_world(frame);
	EXPECT_EQ(get_local_entity_type(shell), ENTITY_TYPE_WEAPON);   // the server destroys it
	set_comms_model(COMMS_MODEL_SERVER);
}

TEST_F(WeaponFlightTest, AWeaponReadBackFromASavedGameIsLiftedOutOfTheGround)
{
	entity *launcher = create_test_armed({1000.0f, 60.0f, 2000.0f}, 0.0f, 0);
	entity *missile = make_weapon(WEAPON_AGM114K_HELLFIRE_II, launcher, nullptr);
	weapon *raw = get_weapon_data(missile);
	// Set 50 m below the ground, with a fraction in the speed and a negative lifetime, so the
	// reading back has to handle a sign and a lift to 0.1 m.
	raw->mob.position = {1500.0f, -50.0f, 2500.0f};
	raw->mob.velocity = 321.5f;
	raw->weapon_lifetime = -2.25f;
	const int index = get_local_entity_index(missile);

	std::vector<unsigned char> buffer(4096);
	open_pack_buffer(buffer.data(), (int)buffer.size());
	pack_local_entity_data(missile, PACK_MODE_SAVED_GAME);
	// The overflow flag is read while the buffer is still open. A cut-off pack must stop the test,
	// since unpacking it would read data that was never written.
	const int overflow = get_pack_buffer_overflow();
	const int size = close_pack_buffer();
	ASSERT_FALSE(overflow);
	// The weapon is read back into its old index, so the slot has to be empty first.
	destroy_local_entity(missile);

	open_unpack_buffer(buffer.data(), size);
	// The entity type comes first in the buffer and has to be read before the data, which is
	// unpacked according to it.
	const int type = unpack_entity_type();
	ASSERT_EQ(type, ENTITY_TYPE_WEAPON);
	unpack_local_entity_data(nullptr, type, PACK_MODE_SAVED_GAME);
	const int read_overflow = get_unpack_buffer_overflow();
	close_unpack_buffer();
	EXPECT_FALSE(read_overflow);

	entity *read = get_local_entity_from_index(index);
	ASSERT_EQ(read->type, ENTITY_TYPE_WEAPON);
	const weapon *back = get_weapon_data(read);
	EXPECT_EQ(back->mob.sub_type, WEAPON_AGM114K_HELLFIRE_II);
	EXPECT_NEAR(back->mob.position.y, 0.1f, 1e-3f);
	// Packing rounds the values, so each is compared with a tolerance of its own: half a metre for
	// position, 0.02 for speed and 0.07 s for lifetime.
	EXPECT_NEAR(back->mob.position.x, 1500.0f, 0.5f);
	EXPECT_NEAR(back->mob.velocity, 321.5f, 0.02f);
	EXPECT_NEAR(back->weapon_lifetime, -2.25f, 0.07f);
	// Having been below the ground must not count as a hit: the weapon comes back still in flight.
	EXPECT_EQ(back->kill_code, 0);
}
