// The Drask's own avionics in a headless flight over the vehicles' flat world, with the
// real helicopter type as the player's gunship: target acquisition and its keys, the EO
// sensor steps, the lamps and threat warning, damage, weapon firing and threat tones.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/events.h"
#include "engine/maths/maths.h"
#include "engine/platform/scan_codes.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "source/avionics/acquisition_keys.h"
#include "source/avionics/avionics.h"
#include "source/avionics/avionics_damage.h"
#include "source/avionics/drask/drask_damage.h"
#include "source/avionics/drask/drask_eo.h"
#include "source/avionics/drask/drask_keys.h"
#include "source/avionics/drask/drask_lamps.h"
#include "source/avionics/drask/drask_target_acquisition.h"
#include "source/avionics/drask/drask_weapons.h"
#include "source/avionics/eo_sensor.h"
#include "source/avionics/helmet_sight.h"
#include "source/avionics/hud_state.h"
#include "source/avionics/radar.h"
#include "source/avionics/targets.h"
#include "source/avionics/weapons.h"
#include "source/dynamics/dynamics.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/mobile/vehicle/vehicle.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/entity/system/en_arguments.h"
#include "source/entity/system/entity.h"
#include "source/global/avionics_access.h"
#include "source/global/comms_model.h"
#include "source/global/player_view.h"
#include "source/global_options.h"
#include "tests/support/demo_objects.h"
#include "tests/support/test_support.h"
#include "tests/vehicle/vehicle_world.h"

namespace
{
constexpr float pi = 3.1415927f;
// Multiplying an angle in degrees by this gives radians, so -1.0f * degrees is about -0.01745. The
// tables below keep bearings in degrees and convert them at the call.
constexpr float degrees = pi / 180.0f;

// One logged line of speech. Warning messages carry no category, so log_speech stores -1 for them,
// and a check on category 26 can match only a co-pilot's message.
struct spoken
{
	int message;
	int phrase;
	int category;   // of a co-pilot's message
};

// Shared by log_speech and listen. It sits outside the fixture because the comms packer is a plain
// function with no way to reach a test object.
std::vector<spoken> speech;

// Stands in for the comms packer while listen runs. It keeps the two speech messages and drops the
// rest, so entity creation or attribute changes sent by the same code do not disturb the counts.
void log_speech(int message, entity *, entity_argument_reader *fields)
{
	if (message == ENTITY_COMMS_PLAY_WARNING_MESSAGE)
		speech.push_back({message, read_entity_argument_int(fields), -1});
	else if (message == ENTITY_COMMS_PLAY_CPG_MESSAGE)
	{
		// The reader hands out its fields in sequence, so the phrase has to be read before the
		// category. Swapping the two reads would swap the values.
		const int phrase = read_entity_argument_int(fields);
		speech.push_back({message, phrase, read_entity_argument_int(fields)});
	}
}

// The view the avionics see through the two functions below. A test can watch it change without a
// real view system; 33 is the padlock view in the key test, and SetUp puts it back to 34 for each
// test.
int test_view_mode = 34;
int get_test_view_mode(void) { return test_view_mode; }
int set_test_view_mode(int mode)
{
	test_view_mode = mode;
	return 1;
}

// Empty on purpose: the event system knows an overlay by its function, so this address alone is
// what the push and the pop below have to agree on.
void numpad_view_events(void) {}
void push_numpad_views(void) { push_event_overlay(numpad_view_events, "numpad cockpit view events"); }
void pop_numpad_views(void) { pop_event_set(numpad_view_events); }

// Puts one Drask gunship into the vehicle world and wires the avionics to test doubles for the
// view, the head movement and the flight dynamics. Most of what it touches is global, so SetUp
// resets or saves it and TearDown gives it back. The helpers come in two kinds: some change the
// world or queue keys, others read the outcome. Counted and held keys need run_updates, or the
// matching update step, before their effect shows.
struct DraskTest : vehicle_world_fixture
{
	global_options_data kept_options;
	entity_comms_game_functions kept_comms_game;
	entity *group = nullptr;
	entity *gunship = nullptr;
	dynamics_record record = {};
	// The gunship faces +z with a heading of zero, so a positive z offset from here is ahead, a
	// positive x offset is to the right and a negative one to the left. It hovers at 30 m, while
	// the tanks and ground radars stand at height 0.
	const vec3d home = {4000.0f, 30.0f, 1500.0f};

	void SetUp() override
	{
		vehicle_world_fixture::SetUp();
		// The helicopter's functions and message responses are registered before the gunship is
		// created further down, so that its creation and its notifications go through the real
		// ones.
		overload_helicopter_functions();
		overload_helicopter_message_responses();
		// Both tables are copied before SetUp writes to them; TearDown restores from these copies,
		// so later tests see what was there before.
		kept_options = global_options;
		kept_comms_game = entity_comms_game;
		// The defaults go in first because they overwrite every option; the type, side and
		// co-pilot setting the tests rely on are then put on top.
		set_global_options_defaults();
		global_options.gunship_type = GUNSHIP_TYPE_DRASK;
		global_options.player_side = 1;
		global_options.automatic_mode = 0;
		install_avionics();
		entity_comms_game.get_gunship_entity = get_gunship_entity;
		// Static storage keeps the table alive after SetUp returns. Only reading and setting the
		// view mode are supplied, the other entries being null.
		static const player_view_functions views = {get_test_view_mode, set_test_view_mode, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
		set_player_view_functions(&views);
		helmet_sight_view_functions head = {};
		head.push_numpad_cockpit_view_events = push_numpad_views;
		head.pop_numpad_cockpit_view_events = pop_numpad_views;
		set_helmet_sight_view_functions(&head);
		test_view_mode = 34;
		initialise_event_sets();
		push_empty_event_set();
		speech.clear();
		// The damage bits and the lamps are globals that outlive a test, so without this a failure
		// or a lit lamp from an earlier test would leak into the next one's expectations.
		drask_avionics_damage = 0;
		std::fill(std::begin(drask_lamp_state.bytes), std::end(drask_lamp_state.bytes), 0);
		record = {};
		// A maximum of 1000 makes the temperatures easy to read as percentages: 810 is 81 percent
		// and 790 is 79 percent, just either side of the 80 percent at which the engine check
		// trips.
		record.left_engine_temperature.max = record.right_engine_temperature.max = 1000.0f;
		record.main_rotor_rpm.value = 100.0f;
		// The avionics read the flight model through this global pointer. It points into the
		// fixture object, so TearDown has to clear it before the object goes.
		current_flight_dynamics = &record;
		group = create_bag(BAG_GROUP);
		// The attributes form a variable argument list closed by ENTITY_ATTR_END, so each value
		// must have exactly the type its attribute reads; the casts spell out that positions are
		// passed as doubles. Side 1 matches the player side chosen above.
		gunship = create_local_entity(ENTITY_TYPE_HELICOPTER, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, AIRCRAFT_MI28N_DRASK_B,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, 1, ENTITY_ATTR_INT_VALUE, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING, ENTITY_ATTR_VEC3D,
			VEC3D_TYPE_POSITION, (double)home.x, (double)home.y, (double)home.z, ENTITY_ATTR_ATTITUDE_ANGLES, 0.0, 0.0, 0.0, ENTITY_ATTR_PARENT,
			LIST_TYPE_MEMBER, group, ENTITY_ATTR_END);
		// the warning sounds a player's gunship carries, silent until asked for
		for (int sound : {ENTITY_SUB_TYPE_EFFECT_SOUND_MCA, ENTITY_SUB_TYPE_EFFECT_SOUND_LOCK_ON_TONE, ENTITY_SUB_TYPE_EFFECT_SOUND_RADAR_LOCKED,
				 ENTITY_SUB_TYPE_EFFECT_SOUND_INCOMING_MISSILE_WARNING})
			play_helicopter_sound(gunship, sound, 1, 8, 1.0f, 0, 1);
		set_gunship_entity(gunship);
		// A fatal assertion in SetUp makes the framework skip the test body, so no test runs
		// against avionics that did not start or that started as another type.
		ASSERT_EQ(avionics_initialised, 1);
		ASSERT_EQ(avionics_gunship_type, GUNSHIP_TYPE_DRASK);
	}

	void TearDown() override
	{
		// The gunship is let go first, while the avionics functions, view functions and event sets
		// are still installed; those are taken away afterwards, and the world itself goes last.
		set_gunship_entity(nullptr);
		set_raw_gunship_entity(nullptr);
		current_flight_dynamics = nullptr;
		// Repeats what listen does at its end, so that a listen cut short by an exception does not
		// leave the next test as a client with the logger installed.
		set_entity_comms_packer(nullptr);
		set_comms_model(COMMS_MODEL_SERVER);
		deinitialise_event_sets();
		set_avionics_access_functions(nullptr);
		set_helmet_sight_view_functions(nullptr);
		set_player_view_functions(nullptr);
		drask_avionics_damage = 0;
		global_options = kept_options;
		entity_comms_game = kept_comms_game;
		vehicle_world_fixture::TearDown();
	}

	// What the gunship says while the function runs: a client sends its speech to the server.
	template <typename F>
	std::vector<spoken> listen(F f)
	{
		// Clearing first means the result holds only what the function caused. It is returned as a
		// copy, so a later listen does not alter an earlier result. While the function runs, the
		// whole world is in the client model, and it is the server again afterwards.
		speech.clear();
		set_comms_model(COMMS_MODEL_CLIENT);
		set_entity_comms_packer(log_speech);
		f();
		set_entity_comms_packer(nullptr);
		set_comms_model(COMMS_MODEL_SERVER);
		return speech;
	}

	// Walks the gunship's special effects and reports the first with this sound type. It finds
	// only sounds the gunship already carries, such as the four silent ones made in SetUp. A
	// missing sound fails the test and gives -1, which matches neither on nor off.
	int sound_on(int sub_type)
	{
		for (entity *en = get_local_entity_first_child(gunship, LIST_TYPE_SPECIAL_EFFECT); en; en = get_local_entity_child_succ(en, LIST_TYPE_SPECIAL_EFFECT))
			if (get_local_entity_int_value(en, INT_TYPE_ENTITY_SUB_TYPE) == sub_type)
				return get_local_entity_int_value(en, INT_TYPE_VALID_SOUND_EFFECT);
		ADD_FAILURE() << "no sound " << sub_type;
		return -1;
	}

	// Sends one complete stroke, with the modifier down before the key and up after it so that the
	// key is seen together with its modifier. The events are processed before this returns, so
	// keys that act directly have done so by then, while counted keys wait for the next update.
	void press(int key, int modifier_key = -1)
	{
		if (modifier_key >= 0)
			queue_key_event(modifier_key, KEY_STATE_DOWN);
		queue_key_event(key, KEY_STATE_DOWN);
		queue_key_event(key, KEY_STATE_UP);
		if (modifier_key >= 0)
			queue_key_event(modifier_key, KEY_STATE_UP);
		process_events();
	}

	// Does half a stroke: call it with down set to 1, run updates, then call it again with 0 and
	// the same modifier. The release lets the key go before the modifier, so the up event still
	// finds the modified binding.
	void hold(int key, int modifier_key, int down)
	{
		if (down && modifier_key >= 0)
			queue_key_event(modifier_key, KEY_STATE_DOWN);
		queue_key_event(key, down ? KEY_STATE_DOWN : KEY_STATE_UP);
		if (!down && modifier_key >= 0)
			queue_key_event(modifier_key, KEY_STATE_UP);
		process_events();
	}

	// Runs the avionics alone, not the entities, so missiles and vehicles stay where they were
	// put. The simulated time is the product of both arguments, so ten updates at the default make
	// one second. The frame time stays in the global delta_time afterwards.
	void run_updates(int updates, float frame_time = 0.1f)
	{
		delta_time = frame_time;
		for (int i = 0; i < updates; i++)
			update_avionics();
	}

	// A weapon configuration that carries all the weapons, from the table.
	int find_configuration(std::initializer_list<int> weapons)
	{
		// The search begins at 1 so that 0 is free to mean that no configuration fits, which load
		// checks for.
		for (int config = 1; config < NUM_WEAPON_CONFIGURATION_TYPES; config++)
		{
			// Counts wanted weapons, not packages: the break after the first match keeps a weapon
			// carried in two packages from counting twice. Asking for both gun rounds and the
			// Ataka therefore succeeds only when the count reaches 3.
			int found = 0;
			for (int weapon : weapons)
				for (int package = 0; package < NUM_WEAPON_PACKAGES; package++)
				{
					int type, rotates;
					if (get_weapon_config_package(config, package, &type, &rotates) && type == weapon)
					{
						found++;
						break;
					}
				}
			if (found == (int)weapons.size())
				return config;
		}
		return 0;
	}

	void load(std::initializer_list<int> weapons)
	{
		// A failed assertion here leaves only this helper, not the calling test; the gunship then
		// keeps its former weapons. On success the package status is set up again after the type
		// has changed, which also gives fresh, full packages.
		const int config = find_configuration(weapons);
		ASSERT_NE(config, 0);
		set_local_entity_int_value(gunship, INT_TYPE_WEAPON_CONFIG_TYPE, config);
		initialise_weapon_package_status(gunship);
	}

	int rounds(int weapon) { return get_weapon_rounds_available(gunship, weapon); }
	int selected(void) { return get_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON); }
	entity *target(void) { return get_local_entity_parent(gunship, LIST_TYPE_TARGET); }

	// A weapon of the threat type with the gunship as its target, at the offset from home,
	// flying at the speed towards the gunship.
	entity *create_threat(int threat_type, vec3d offset = {1000.0f, 0.0f, 0.0f}, float speed = 100.0f)
	{
		// Takes the first weapon in the table with this threat type, so tests depend on the kind
		// of threat and not on one weapon. With no such weapon the result is null, which most
		// callers assert against.
		for (int sub_type = 1; sub_type < NUM_ENTITY_SUB_TYPE_WEAPONS; sub_type++)
			if (weapon_database[sub_type].threat_type == threat_type)
			{
				// Both angles point from the missile back to the gunship, by negating the offset.
				// With the default offset of 1000 m along x the heading is -90 degrees, towards
				// -x; for a missile 60 m up and 980 m ahead the pitch is about -3.5 degrees, nose
				// down.
				const float heading = std::atan2(-offset.x, -offset.z);
				const float pitch = std::atan2(-offset.y, std::sqrt(offset.x * offset.x + offset.z * offset.z));
				entity *en = create_local_entity(ENTITY_TYPE_WEAPON, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, sub_type, ENTITY_ATTR_VEC3D,
					VEC3D_TYPE_POSITION, (double)(home.x + offset.x), (double)(home.y + offset.y), (double)(home.z + offset.z),
					ENTITY_ATTR_ATTITUDE_ANGLES, (double)heading, (double)pitch, 0.0, ENTITY_ATTR_PARENT, LIST_TYPE_TARGET, gunship, ENTITY_ATTR_END);
				// The speed is set only after creation, and it is creation that makes the gunship
				// the target. The gunship's reaction to the new threat therefore runs before this
				// speed is in place.
				set_local_entity_float_value(en, FLOAT_TYPE_VELOCITY, speed);
				return en;
			}
		return nullptr;
	}

	// A ground radar of the threat type locked on the gunship, its radar on or off.
	entity *create_radar_threat(int threat_type, vec3d offset, int radar_on)
	{
		int sub_type = 0;
		// The bound is tested before the table is read, so a type that no vehicle has ends at the
		// table's size and returns null instead of reading past the end.
		while (sub_type < NUM_ENTITY_SUB_TYPE_VEHICLES && vehicle_database[sub_type].threat_type != threat_type)
			sub_type++;
		if (sub_type == NUM_ENTITY_SUB_TYPE_VEHICLES)
			return nullptr;
		entity *enemy = create_test_group(2, 15);
		// The height part of the offset is ignored: the vehicle always stands at 0, only x and z
		// place it.
		entity *radar = create_test_vehicle_of_type(ENTITY_TYPE_ROUTED_VEHICLE, sub_type, enemy, {home.x + offset.x, 0.0f, home.z + offset.z});
		// The radar's state is settled before the vehicle takes the gunship as its target, so the
		// lock begins with the radar already on or off as asked.
		set_local_entity_int_value(radar, INT_TYPE_RADAR_ON, radar_on);
		insert_local_entity_into_parents_child_list(radar, LIST_TYPE_TARGET, gunship, nullptr);
		return radar;
	}

	// A stand-in that has the gunship as its target and reports the threat type given.
	entity *create_odd_threat(int threat_type, int radar_on = 1, vec3d offset = {500.0f, 0.0f, 0.0f})
	{
		// The bag enters the gunship's target list on creation, before its threat type is known. A
		// test that wants the reaction to that type therefore calls react_to_drask_threat itself.
		entity *en = create_bag_child(BAG_PILOT, LIST_TYPE_TARGET, gunship);
		set_local_entity_int_value(en, INT_TYPE_THREAT_TYPE, threat_type);
		set_local_entity_int_value(en, INT_TYPE_RADAR_ON, radar_on);
		vec3d p = {home.x + offset.x, home.y + offset.y, home.z + offset.z};
		set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
		return en;
	}

	entity *create_tank(float dx, float dz)
	{
		entity *enemy = create_test_group(2, 15);
		return create_test_vehicle_of_type(ENTITY_TYPE_ROUTED_VEHICLE, VEHICLE_M1A2_ABRAMS, enemy, {home.x + dx, 0.0f, home.z + dz});
	}

	// Both ends are included and the lamps come out in ascending order, so a test can compare the
	// result with a literal list. Lamp numbers run on from one group of eight to the next: after
	// drask_lamp(6, 7) comes drask_lamp(7, 0).
	std::vector<int> lit_lamps(int first, int last)
	{
		std::vector<int> lit;
		for (int lamp = first; lamp <= last; lamp++)
			if (get_drask_lamp(lamp))
				lit.push_back(lamp);
		return lit;
	}
};

// ---- target acquisition ----

TEST_F(DraskTest, TheRadarsStartWithTheDrasksSettingsAndTheRangeKeysStepAlongItsRanges)
{
	// The two radars share all these settings and differ only in their scan arc, which is checked
	// after the loop.
	for (const radar_params *r : {&ground_radar, &air_radar})
	{
		EXPECT_EQ(r->scan_range, 6000.0f);
		EXPECT_EQ(r->scan_datum, 0.0f);
		EXPECT_FLOAT_EQ(r->sweep_rate, pi / 3.0f);
		EXPECT_EQ(r->sweep_direction, 1.0f);
		EXPECT_EQ(r->reserved, 8000.0f);
		EXPECT_EQ(r->show_allied_targets, 1);
		EXPECT_EQ(r->auto_target, 1);
		EXPECT_EQ(r->target_locked, 0);
		EXPECT_EQ(r->sweep_mode, RADAR_SWEEP_MODE_CONTINUOUS);
		EXPECT_EQ(r->target_priority, 0);
	}
	EXPECT_FLOAT_EQ(ground_radar.scan_arc_size, pi / 2.0f);
	EXPECT_EQ(air_radar.scan_arc_size, radar_full_circle);
	EXPECT_EQ(target_acquisition_system, TARGET_ACQUISITION_SYSTEM_OFF);

	// The rows walk the list 1000, 2000, 4000 and 6000. A plain key moves one step and stops at
	// the ends, while left shift jumps to the end: from 2000 up to 6000, from 4000 down to 1000.
	struct
	{
		float from;
		int key, modifier_key;
		float want;
	} cases[] = {
		{1000.0f, KEY_NUMPAD_PLUS, -1, 2000.0f},
		{4000.0f, KEY_NUMPAD_PLUS, -1, 6000.0f},
		{6000.0f, KEY_NUMPAD_PLUS, -1, 6000.0f},
		{6000.0f, KEY_NUMPAD_MINUS, -1, 4000.0f},
		{1000.0f, KEY_NUMPAD_MINUS, -1, 1000.0f},
		{2000.0f, KEY_NUMPAD_PLUS, KEY_LEFT_SHIFT, 6000.0f},
		{4000.0f, KEY_NUMPAD_MINUS, KEY_LEFT_SHIFT, 1000.0f},
		// ranges off the Drask's list stay where they are
		{500.0f, KEY_NUMPAD_PLUS, -1, 500.0f},
		{8000.0f, KEY_NUMPAD_MINUS, -1, 8000.0f},
	};
	for (int system_key : {KEY_INSERT, KEY_HOME})
	{
		// Selecting the system first decides which radar the numpad keys act on, so the same rows
		// can run for the ground radar and then for the air radar.
		press(system_key);
		radar_params &r = system_key == KEY_INSERT ? ground_radar : air_radar;
		for (const auto &c : cases)
		{
			// The range is written directly, so each row starts from its own value whatever the
			// row before left. The key is only counted by the press; the update applies it.
			r.scan_range = c.from;
			press(c.key, c.modifier_key);
			run_updates(1);
			EXPECT_EQ(r.scan_range, c.want) << (system_key == KEY_INSERT ? "ground " : "air ") << c.from << " key " << c.key;
		}
	}
}

TEST_F(DraskTest, TheArcKeysWidenNarrowAndKeepTheGroundRadarWithinFortyFiveDegreesOfTheNose)
{
	press(KEY_INSERT);
	// The rule is that the datum plus or minus half the arc stays within 45 degrees. At the full
	// arc of 90 degrees each half is already 45, so the only datum left is 0 and the 0.3 has to be
	// pulled in.
	ground_radar.scan_arc_size = pi / 12.0f;
	ground_radar.scan_datum = 0.3f;
	for (int i = 0; i < 5; i++)
		press(KEY_NUMPAD_8);
	run_updates(1);
	EXPECT_FLOAT_EQ(ground_radar.scan_arc_size, pi / 2.0f);
	EXPECT_NEAR(ground_radar.scan_datum, 0.0f, 1e-6f);

	// at the left limit numpad 4 leaves datum and beam where they are
	ground_radar.scan_arc_size = pi / 6.0f;
	// Half of the 30 degree arc is 15 degrees, so the leftmost datum is -45 + 15 = -30 degrees.
	// The radar begins exactly there, and one more step left must change nothing.
	ground_radar.scan_datum = -pi / 4.0f + pi / 12.0f;
	ground_radar.sweep_offset = 0.1f;
	press(KEY_NUMPAD_4);
	update_drask_ground_radar_keys();
	EXPECT_FLOAT_EQ(ground_radar.scan_datum, -pi / 4.0f + pi / 12.0f);
	EXPECT_FLOAT_EQ(ground_radar.sweep_offset, 0.1f);

	// the air radar narrows from the full circle to half of it and keeps its beam's way
	press(KEY_HOME);
	// The beam is made to run backwards first, because the starting direction of +1 would not show
	// whether narrowing the arc resets it.
	air_radar.sweep_direction = -1.0f;
	press(KEY_NUMPAD_2);
	run_updates(1);
	EXPECT_FLOAT_EQ(air_radar.scan_arc_size, pi);
	EXPECT_EQ(air_radar.sweep_direction, -1.0f);
}

TEST_F(DraskTest, SelectionRefusesDamagedSystemsAndKeepsTheGunshipsAttributesInStep)
{
	struct
	{
		int key;
		int system;
		std::uint32_t damage;
	} systems[] = {
		{KEY_INSERT, TARGET_ACQUISITION_SYSTEM_GROUND_RADAR, DRASK_DAMAGE_RADAR},
		{KEY_HOME, TARGET_ACQUISITION_SYSTEM_AIR_RADAR, DRASK_DAMAGE_RADAR},
		{KEY_DELETE, TARGET_ACQUISITION_SYSTEM_FLIR, DRASK_DAMAGE_FLIR},
		{KEY_END, TARGET_ACQUISITION_SYSTEM_LLLTV, DRASK_DAMAGE_LLLTV},
		{KEY_PAGE_UP, TARGET_ACQUISITION_SYSTEM_HMS, DRASK_DAMAGE_HMS},
	};
	// Every row starts from the ground radar with a lock and one uncounted key press, then tries
	// its own system twice, first damaged and then whole. This shows that the clean-up of the old
	// system happens even when the new one is refused.
	for (const auto &s : systems)
	{
		// a damaged system is refused, and the one in use has lost its lock and presses
		press(KEY_NUMPAD_FULL_STOP, KEY_LEFT_CONTROL);
		press(KEY_INSERT);
		ground_radar.target_locked = 1;
		press(KEY_NUMPAD_9);
		// The bit is written directly instead of through set_drask_avionics_damage, which would
		// itself switch systems off. Whatever changes next is therefore the work of the key.
		drask_avionics_damage = s.damage;
		hud_mode = HUD_MODE_NAVIGATION;
		press(s.key);
		// Radar damage hits the ground radar in use as well as the air radar, so for those two
		// rows only the weaker fact is checked that the air radar is not taken. The other systems
		// leave the ground radar in use and the HUD mode alone.
		if (s.system != TARGET_ACQUISITION_SYSTEM_GROUND_RADAR && s.system != TARGET_ACQUISITION_SYSTEM_AIR_RADAR)
		{
			EXPECT_EQ(target_acquisition_system, TARGET_ACQUISITION_SYSTEM_GROUND_RADAR) << s.system;
			EXPECT_EQ(hud_mode, HUD_MODE_NAVIGATION);
		}
		else
			EXPECT_NE(target_acquisition_system, TARGET_ACQUISITION_SYSTEM_AIR_RADAR);
		EXPECT_EQ(ground_radar.target_locked, 0) << s.system;
		EXPECT_EQ(pending_key_presses.count[PENDING_AVIONICS_KEY_NUMPAD_9][PENDING_AVIONICS_MODIFIER_NONE], 0);
		// undamaged it is taken and the HUD goes to weapon mode
		drask_avionics_damage = 0;
		// Put back to navigation so that the weapon mode found below must come from this key and
		// not from an earlier row.
		hud_mode = HUD_MODE_NAVIGATION;
		press(s.key);
		EXPECT_EQ(target_acquisition_system, s.system);
		EXPECT_EQ(hud_mode, HUD_MODE_WEAPON);
	}
	// off keeps the HUD mode and drops the target
	press(KEY_NUMPAD_FULL_STOP, KEY_LEFT_CONTROL);
	EXPECT_EQ(target_acquisition_system, TARGET_ACQUISITION_SYSTEM_OFF);
	EXPECT_EQ(hud_mode, HUD_MODE_WEAPON);

	// the Falxon's systems and values off the table are fatal
	for (int system : {(int)TARGET_ACQUISITION_SYSTEM_DTV, (int)TARGET_ACQUISITION_SYSTEM_DVO, (int)TARGET_ACQUISITION_SYSTEM_IHADSS, 9, -1})
		EXPECT_FATAL(select_drask_target_acquisition_system(system), "Invalid target acquisition system = " + std::to_string(system));
}

TEST_F(DraskTest, TheRadarLaserAndLineOfSightAttributesFollowTheSystemInUse)
{
	entity *tank = create_tank(0.0f, 1000.0f);
	add_to_gunship_target_list(tank);
	run_updates(1);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_LASER_ON), 0);

	press(KEY_HOME);
	run_updates(1);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_RADAR_ON), 1);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_LASER_ON), 1);
	// a finished single sweep does not transmit
	air_radar.sweep_mode = RADAR_SWEEP_MODE_SINGLE_INACTIVE;
	run_updates(1);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_RADAR_ON), 0);
	// Numpad / starts the finished single sweep again, and the mode changes on the key itself,
	// without an update.
	press(KEY_NUMPAD_DIVIDE);
	EXPECT_EQ(air_radar.sweep_mode, RADAR_SWEEP_MODE_SINGLE_ACTIVE);

	// the target without radar line of sight: none by the radar, clear by the FLIR
	press(KEY_INSERT);
	// With auto target on, the radar could replace the target set by hand on the next update, and
	// the line of sight check would then be about another entity.
	ground_radar.auto_target = 0;
	set_gunship_target(tank);
	set_local_entity_int_value(tank, INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR, 0);
	// the beam stays off the tank so nothing refreshes its line of sight
	ground_radar.sweep_mode = RADAR_SWEEP_MODE_SINGLE_INACTIVE;
	run_updates(1);
	// A fatal check, because a line of sight of 0 would prove nothing if the target had been
	// dropped.
	ASSERT_EQ(target(), tank);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_LOS_TO_TARGET), 0);

	// the laser stays off while it is damaged
	drask_avionics_damage = DRASK_DAMAGE_LASER;
	run_updates(1);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_LASER_ON), 0);
}

TEST_F(DraskTest, AFailedHelmetSightPutsTheHudBackIntoNavigation)
{
	press(KEY_INSERT);
	ASSERT_EQ(hud_mode, HUD_MODE_WEAPON);
	// Only the helmet sight has failed and the ground radar is in use, so acquisition goes on and
	// just the HUD falls back. When the helmet sight itself is in use and fails through
	// set_drask_avionics_damage, acquisition goes off instead, as a later test shows.
	drask_avionics_damage = DRASK_DAMAGE_HMS;
	run_updates(1);
	EXPECT_EQ(hud_mode, HUD_MODE_NAVIGATION);
	EXPECT_EQ(target_acquisition_system, TARGET_ACQUISITION_SYSTEM_GROUND_RADAR);
}

// ---- keys ----

TEST_F(DraskTest, TheKeySetBindsItsFortyEightEntriesOverTheCommonKeysUnderTheSharedName)
{
	// Starting from an empty table makes the count exactly what this one call binds, across all
	// rows and modifiers.
	clear_event_table();
	set_drask_avionics_events();
	int bound = 0;
	for (int row = 0; row < NUM_EVENT_ROWS; row++)
		for (int modifier = 0; modifier < NUM_MODIFIER_TYPES; modifier++)
			bound += event_table[row][modifier].active != 0;
	EXPECT_EQ(bound, 48);
	EXPECT_EQ(event_table[KEY_NUMPAD_4][MODIFIER_LEFT_ALT].wanted_state, KEY_STATE_EITHER);
	EXPECT_EQ(event_table[KEY_NUMPAD_0][MODIFIER_LEFT_SHIFT].wanted_state, KEY_STATE_DOWN);
	EXPECT_TRUE(event_table[JOYSTICK_BUTTON_ROW + 3][MODIFIER_NONE].active);
	// the Falxon's own keys are not the Drask's
	EXPECT_FALSE(event_table[KEY_PAGE_DOWN][MODIFIER_NONE].active);
	EXPECT_FALSE(event_table[KEY_L][MODIFIER_NONE].active);
	// without a gunship nothing is bound
	set_gunship_entity(nullptr);
	clear_event_table();
	set_drask_avionics_events();
	bound = 0;
	for (int row = 0; row < NUM_EVENT_ROWS; row++)
		bound += event_table[row][MODIFIER_NONE].active != 0;
	EXPECT_EQ(bound, 0);
}

TEST_F(DraskTest, InjectedKeysReachTheirActions)
{
	// Needed by the gun round selection further down; the flag rows do not depend on it.
	load({WEAPON_2A42_30MM_HE_ROUND, WEAPON_2A42_30MM_AP_ROUND});
	// The rows run in order, each on the state the last one left. Numpad 7, for example, hides the
	// allies on the air radar because Home came before it, and after Insert the same key changes
	// nothing. The pointers are read after each press with no update between, so all these keys
	// must act at once.
	struct
	{
		const char *name;
		int key, modifier_key;
		int *value;
		int want;
	} flags[] = {
		{"End selects the LLLTV", KEY_END, -1, &target_acquisition_system, TARGET_ACQUISITION_SYSTEM_LLLTV},
		{"enter locks the EO sensor", KEY_NUMPAD_ENTER, -1, &eo.target_locked, 1},
		{"alt enter unlocks it", KEY_NUMPAD_ENTER, KEY_LEFT_ALT, &eo.target_locked, 0},
		{"Page Up selects the helmet sight", KEY_PAGE_UP, -1, &target_acquisition_system, TARGET_ACQUISITION_SYSTEM_HMS},
		{"shift enter locks it", KEY_NUMPAD_ENTER, KEY_LEFT_SHIFT, &helmet_sight.target_locked, 1},
		{"Home selects the air radar", KEY_HOME, -1, &target_acquisition_system, TARGET_ACQUISITION_SYSTEM_AIR_RADAR},
		{"numpad 7 hides the allies", KEY_NUMPAD_7, -1, &air_radar.show_allied_targets, 0},
		{"Insert selects the ground radar", KEY_INSERT, -1, &target_acquisition_system, TARGET_ACQUISITION_SYSTEM_GROUND_RADAR},
		{"numpad 7 leaves the ground radar alone", KEY_NUMPAD_7, -1, &ground_radar.show_allied_targets, 1},
		{"numpad 1 toggles its auto target", KEY_NUMPAD_1, -1, &ground_radar.auto_target, 0},
		{"numpad * starts a single sweep", KEY_NUMPAD_MULTIPLY, -1, &ground_radar.sweep_mode, RADAR_SWEEP_MODE_SINGLE_ACTIVE},
		{"numpad * again makes it continuous", KEY_NUMPAD_MULTIPLY, -1, &ground_radar.sweep_mode, RADAR_SWEEP_MODE_CONTINUOUS},
		{"N turns night vision on", KEY_N, -1, &night_vision, 1},
		{"O stores the hover reference", KEY_O, -1, &hud_reference_valid, 1},
		{"control O clears it", KEY_O, KEY_LEFT_CONTROL, &hud_reference_valid, 0},
	};
	for (const auto &f : flags)
	{
		press(f.key, f.modifier_key);
		EXPECT_EQ(*f.value, f.want) << f.name;
	}

	// numpad 5 brings the datum back to the nose with the beam on its bearing
	ground_radar.scan_arc_size = pi / 6.0f;
	// The beam's bearing is datum plus offset, here 0.2 - 0.1 = 0.1. With the datum at 0 the
	// offset must become 0.1 for the beam to go on from where it pointed.
	ground_radar.scan_datum = 0.2f;
	ground_radar.sweep_offset = -0.1f;
	press(KEY_NUMPAD_5);
	EXPECT_EQ(ground_radar.scan_datum, 0.0f);
	EXPECT_FLOAT_EQ(ground_radar.sweep_offset, 0.1f);

	// V flips the lights
	const int lights = get_local_entity_int_value(gunship, INT_TYPE_LIGHTS_ON);
	press(KEY_V);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_LIGHTS_ON), lights ^ 1);

	// the jammers: the pilot's while the co-pilot does not handle them
	press(KEY_I);
	press(KEY_J);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_INFRA_RED_JAMMER_ON), 1);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_RADAR_JAMMER_ON), 1);
	// Both jammers are on at this point. If the keys still worked for the pilot they would switch
	// them off, so finding both still at 1 shows that the presses were ignored.
	global_options.automatic_mode = 1;
	press(KEY_I);
	press(KEY_J);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_INFRA_RED_JAMMER_ON), 1);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_RADAR_JAMMER_ON), 1);
	global_options.automatic_mode = 0;

	// alt Backspace: the high-explosive rounds, then the armour-piercing, then nothing new
	press(KEY_BACKSPACE, KEY_LEFT_ALT);
	EXPECT_EQ(selected(), WEAPON_2A42_30MM_HE_ROUND);
	int sub_type, count, damaged;
	ASSERT_TRUE(get_weapon_package_status(gunship, 4, WEAPON_2A42_30MM_HE_ROUND, &sub_type, &count, &damaged));
	// With the high-explosive package damaged the same key has to move on to the other round. Once
	// both are damaged, it leaves the selection as it was, here at no weapon.
	damage_local_weapon_package(gunship, 4, WEAPON_2A42_30MM_HE_ROUND, 1);
	press(KEY_BACKSPACE, KEY_LEFT_ALT);
	EXPECT_EQ(selected(), WEAPON_2A42_30MM_AP_ROUND);
	damage_local_weapon_package(gunship, 4, WEAPON_2A42_30MM_AP_ROUND, 1);
	select_gunship_weapon(WEAPON_NO_WEAPON);
	press(KEY_BACKSPACE, KEY_LEFT_ALT);
	EXPECT_EQ(selected(), WEAPON_NO_WEAPON);

	// counted keys and the second joystick button
	reset_pending_avionics_key_presses();
	// The key and the joystick button feed the same counter, which is why two different inputs add
	// up to 2.
	press(KEY_NUMPAD_0);
	queue_joystick_button_event(0, 2, KEY_STATE_DOWN);
	process_events();
	EXPECT_EQ(pending_key_presses.count[PENDING_AVIONICS_KEY_NUMPAD_0][PENDING_AVIONICS_MODIFIER_NONE], 2);
	// The held flag follows the key down and up, while the count goes up once for the whole
	// stroke. Slewing uses the flag, stepping uses the count.
	hold(KEY_NUMPAD_4, -1, 1);
	EXPECT_EQ(pending_key_presses.held[PENDING_AVIONICS_KEY_NUMPAD_4][PENDING_AVIONICS_MODIFIER_NONE], 1);
	hold(KEY_NUMPAD_4, -1, 0);
	EXPECT_EQ(pending_key_presses.held[PENDING_AVIONICS_KEY_NUMPAD_4][PENDING_AVIONICS_MODIFIER_NONE], 0);
	EXPECT_EQ(pending_key_presses.count[PENDING_AVIONICS_KEY_NUMPAD_4][PENDING_AVIONICS_MODIFIER_NONE], 1);

	// padlock: into view 33 with the radar locked; from view 33 back to a cockpit view
	ground_radar.target_locked = 0;
	// Control enter locks the radar and enters the padlock view in one go. The joystick button
	// does the same job in the other direction; the cockpit view it returns to is left open, so
	// only leaving 33 is checked.
	press(KEY_NUMPAD_ENTER, KEY_LEFT_CONTROL);
	EXPECT_EQ(test_view_mode, 33);
	EXPECT_EQ(ground_radar.target_locked, 1);
	queue_joystick_button_event(0, 3, KEY_STATE_DOWN);
	process_events();
	EXPECT_NE(test_view_mode, 33);

	// M cancels the master warning
	start_drask_master_warning();
	press(KEY_M);
	EXPECT_EQ(get_drask_lamp(DRASK_LAMP_MASTER_WARNING), 0);
	EXPECT_EQ(sound_on(ENTITY_SUB_TYPE_EFFECT_SOUND_MCA), 0);

	// with the NVG failed N leaves night vision as it is
	drask_avionics_damage = DRASK_DAMAGE_NVG;
	// Night vision is still on from the N row of the table above, so a key that worked would turn
	// it off here.
	press(KEY_N);
	EXPECT_EQ(night_vision, 1);
}

// ---- EO sensor ----

TEST_F(DraskTest, TheEoSensorStartsAtItsDefaultsAndItsKeysZoomAndSlewWithinItsLimits)
{
	EXPECT_EQ(eo.eo_sensor, TARGET_ACQUISITION_SYSTEM_FLIR);
	// In degrees the sensor can look 110 to either side, 40 down and 13 up, and the helmet sight's
	// cone opens 45 to each side of its axis.
	EXPECT_EQ(eo.min_heading_offset, -1.91986f);
	EXPECT_EQ(eo.max_heading_offset, 1.91986f);
	EXPECT_EQ(eo.min_pitch_offset, -0.698132f);
	EXPECT_EQ(eo.max_pitch_offset, 0.226893f);
	EXPECT_EQ(eo.max_range, 5000.0f);
	EXPECT_EQ(drask_flir_field_of_view.current, DRASK_EO_FIELD_OF_VIEW_WIDE);
	EXPECT_EQ(drask_llltv_field_of_view.current, DRASK_EO_FIELD_OF_VIEW_MEDIUM);
	EXPECT_EQ(helmet_sight.cone_half_angle, 0.7853982f);
	EXPECT_EQ(helmet_sight.range, 2500.0f);

	// the LLLTV has no wide field
	press(KEY_END);
	// The LLLTV is at MEDIUM, which is its widest field, so zooming out must change nothing, while
	// shift and plus goes straight to the narrowest.
	press(KEY_NUMPAD_MINUS);
	run_updates(1);
	EXPECT_EQ(drask_llltv_field_of_view.current, DRASK_EO_FIELD_OF_VIEW_MEDIUM);
	press(KEY_NUMPAD_PLUS, KEY_LEFT_SHIFT);
	run_updates(1);
	EXPECT_EQ(drask_llltv_field_of_view.current, DRASK_EO_FIELD_OF_VIEW_NARROW);
	EXPECT_EQ(eo.eo_sensor, TARGET_ACQUISITION_SYSTEM_LLLTV);

	// the FLIR at NARROW: left shift numpad 4 held for a second turns it 1 degree
	press(KEY_DELETE);
	// Written directly to fix the turn rate. Ten updates of 0.1 s at NARROW turn the sensor by one
	// degree, and left is negative.
	drask_flir_field_of_view.current = DRASK_EO_FIELD_OF_VIEW_NARROW;
	hold(KEY_NUMPAD_4, KEY_LEFT_SHIFT, 1);
	run_updates(10);
	hold(KEY_NUMPAD_4, KEY_LEFT_SHIFT, 0);
	EXPECT_NEAR(eo.heading_offset, -1.0f * degrees, 1e-5f);
	// at WIDE held long enough it stops exactly on the limit
	drask_flir_field_of_view.current = DRASK_EO_FIELD_OF_VIEW_WIDE;
	hold(KEY_NUMPAD_6, KEY_LEFT_SHIFT, 1);
	// Four seconds at the wide rate is more than enough for the 111 degrees from -1 to the right
	// limit. The comparison is exact because the offset is set to the limit itself once it would
	// pass it, not left at a rounded sum.
	run_updates(40);
	hold(KEY_NUMPAD_6, KEY_LEFT_SHIFT, 0);
	EXPECT_EQ(eo.heading_offset, 1.91986f);
	hold(KEY_NUMPAD_2, -1, 1);
	run_updates(40);
	hold(KEY_NUMPAD_2, -1, 0);
	EXPECT_EQ(eo.pitch_offset, -0.698132f);
	press(KEY_NUMPAD_5);
	EXPECT_EQ(eo.heading_offset, 0.0f);
	EXPECT_EQ(eo.pitch_offset, 0.0f);

	// an index off the table is fatal
	drask_flir_field_of_view.current = 3;
	// A slew key must be down, since the turn rate is looked up by field of view. The frame time
	// is set by hand because the key step is called without run_updates.
	hold(KEY_NUMPAD_8, -1, 1);
	delta_time = 0.1f;
	EXPECT_FATAL(update_drask_eo_keys(&drask_flir_field_of_view), "Invalid field of view = 3");
	drask_flir_field_of_view.current = DRASK_EO_FIELD_OF_VIEW_WIDE;

	// without the model's sensor head the sensor sits at the gunship
	viewpoint vp = {};
	get_drask_eo_viewpoint(&vp);
	EXPECT_EQ(vp.position.x, home.x);
	EXPECT_EQ(vp.position.z, home.z);
}

std::unique_ptr<demo_objects> objects;

// The demo objects are built once for the whole suite, not for each test, and are released after
// its last test. SetUp refuses to go on when they could not be made ready.
struct DraskOverDemoObjects : DraskTest
{
	static void SetUpTestSuite() { objects = std::make_unique<demo_objects>(); }
	static void TearDownTestSuite() { objects.reset(); }
	void SetUp() override
	{
		ASSERT_TRUE(objects && objects->ready);
		DraskTest::SetUp();
	}
};

TEST_F(DraskOverDemoObjects, ThreeNumpadZeroPressesInOneUpdateStepThreeEoTargetsAndTheFlirSeesItsTarget)
{
	// The tanks stand at x offsets of -300, -100, 100 and 300 m. Since each is added at the head,
	// the list reads 3, 2, 1, 0.
	entity *tanks[4];
	for (int i = 0; i < 4; i++)
	{
		tanks[i] = create_tank(-300.0f + 200.0f * (float)i, 1000.0f);
		add_to_gunship_target_list(tanks[i]);   // at the head: the list runs from the last one back
	}
	// without radar line of sight the radar would show none; the FLIR sees its target
	for (entity *tank : tanks)
		set_local_entity_int_value(tank, INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR, 0);
	press(KEY_DELETE);
	// All three presses are counted before a single update, which must work through all of them:
	// tank 3, then 2, then 1. An update that took only one press would stop at tank 3.
	for (int i = 0; i < 3; i++)
		press(KEY_NUMPAD_0);
	run_updates(1);
	EXPECT_EQ(target(), tanks[1]);
	EXPECT_EQ(eo.target_locked, 1);
	EXPECT_EQ(gunship_target_locked, 1);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_LOS_TO_TARGET), 1);
	// shift numpad 0 steps back
	press(KEY_NUMPAD_0, KEY_LEFT_SHIFT);
	run_updates(1);
	EXPECT_EQ(target(), tanks[2]);
	// the same target under the ground radar has no line of sight
	press(KEY_INSERT);
	ground_radar.auto_target = 0;
	// A finished sweep and no auto target keep the radar from choosing another tank or refreshing
	// the line of sight, so the cleared flag on tank 2 decides the result.
	ground_radar.sweep_mode = RADAR_SWEEP_MODE_SINGLE_INACTIVE;
	run_updates(1);
	EXPECT_EQ(target(), tanks[2]);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_LOS_TO_TARGET), 0);
}

// ---- lamps and threat warning ----

TEST_F(DraskTest, TheApproachBarAndTheBearingSectorsFollowTheirTables)
{
	// Inside the 15 seconds the rows agree with the whole part of 15 - t, plus one: 0.5 s gives
	// 15, 10 s gives 6 and 14.5 s gives 1. At 15 s or more, and at 0, the bar is dark.
	const struct
	{
		float time;
		int segments;
	} bar[] = {{0.5f, 15}, {10.0f, 6}, {14.5f, 1}, {15.0f, 0}, {20.0f, 0}, {0.0f, 0}};
	for (const auto &b : bar)
		EXPECT_EQ(get_drask_approach_segments(b.time), b.segments) << b.time;

	// The rows sit on both sides of the sector edges: 34.0 degrees is still ahead and 34.1 is the
	// next sector, 101.25 is still right and 101.3 is right rear. Negative bearings are to the
	// left, and straight behind at 180 counts as right rear.
	const struct
	{
		float bearing;
		int threat_lamp, missile_lamp;
	} sectors[] = {
		{0.0f, drask_lamp(9, 6), drask_lamp(8, 6)},
		{34.0f, drask_lamp(9, 6), drask_lamp(8, 6)},
		{34.1f, drask_lamp(9, 7), drask_lamp(8, 7)},
		{60.0f, drask_lamp(10, 0), drask_lamp(9, 0)},
		{101.25f, drask_lamp(10, 1), drask_lamp(9, 1)},
		{101.3f, drask_lamp(6, 2), drask_lamp(10, 7)},
		{-10.0f, drask_lamp(9, 5), drask_lamp(8, 5)},
		{-40.0f, drask_lamp(9, 4), drask_lamp(8, 4)},
		{-70.0f, drask_lamp(9, 3), drask_lamp(8, 3)},
		{-90.0f, drask_lamp(9, 2), drask_lamp(8, 2)},
		{-120.0f, drask_lamp(6, 1), drask_lamp(10, 6)},
		{180.0f, drask_lamp(6, 2), drask_lamp(10, 7)},
	};
	for (const auto &s : sectors)
	{
		EXPECT_EQ(get_drask_threat_sector_lamp(s.bearing * degrees), s.threat_lamp) << s.bearing;
		EXPECT_EQ(get_drask_missile_sector_lamp(s.bearing * degrees), s.missile_lamp) << s.bearing;
	}
}

TEST_F(DraskTest, TheThreatDisplayShowsTypesSectorsAndTheMostUrgentMissile)
{
	// a radar threat with its radar off lights nothing; with it on, its type and sector
	entity *radar = create_odd_threat(THREAT_TYPE_RADAR_2, 0, {-1000.0f, 0.0f, 0.0f});
	// The range of lamps checked takes in threat types, sectors, approach bar and missile lamps
	// together, so an empty result means the whole display is dark. The threat stands due left, at
	// -90 degrees.
	run_updates(1);
	EXPECT_TRUE(lit_lamps(drask_lamp(5, 3), drask_lamp(10, 7)).empty());
	set_local_entity_int_value(radar, INT_TYPE_RADAR_ON, 1);
	run_updates(1);
	EXPECT_EQ(lit_lamps(drask_lamp(5, 3), drask_lamp(10, 7)), (std::vector<int>{drask_lamp(5, 6), drask_lamp(9, 2)}));
	// the sixth type has its own lamp
	set_local_entity_int_value(radar, INT_TYPE_THREAT_TYPE, THREAT_TYPE_RADAR_4);
	run_updates(1);
	EXPECT_EQ(lit_lamps(drask_lamp(5, 3), drask_lamp(10, 7)), (std::vector<int>{DRASK_LAMP_THREAT_TYPE_6, drask_lamp(9, 2)}));
	destroy_local_entity(radar);

	// two missiles ahead, the nearer one the most urgent: under 10 s away it lights
	// segments 1 to 6 and flashes; the other sits steady in its sector
	entity *near = create_threat(THREAT_TYPE_INFRARED_MISSILE, {0.0f, 60.0f, 980.0f}, 100.0f);
	// The near missile is about 982 m away at 100 m/s, or 9.8 s, which gives six segments. The far
	// one is about 2121 m away, or 21.2 s, which is beyond the bar, and sits at 45 degrees, one
	// sector to the right of the nose.
	entity *far = create_threat(THREAT_TYPE_INFRARED_MISSILE, {1500.0f, -20.0f, 1500.0f}, 100.0f);
	ASSERT_NE(near, nullptr);
	ASSERT_NE(far, nullptr);
	int flashes = 0, far_lit = 0;
	for (int i = 0; i < 20; i++)
	{
		// Twenty updates of 0.05 s make one second of flashing. The missiles do not move, because
		// only the avionics run, so the bar stays at six segments for the whole loop.
		run_updates(1, 0.05f);
		flashes += get_drask_lamp(drask_lamp(8, 6));
		far_lit += get_drask_lamp(drask_lamp(8, 7));
		EXPECT_EQ(lit_lamps(DRASK_LAMP_FIRST_APPROACH_SEGMENT, DRASK_LAMP_FIRST_APPROACH_SEGMENT + 14),
			(std::vector<int>{drask_lamp(6, 3), drask_lamp(6, 4), drask_lamp(6, 5), drask_lamp(6, 6), drask_lamp(6, 7), drask_lamp(7, 0)}));
		EXPECT_EQ(get_drask_lamp(DRASK_LAMP_MISSILE_WARNING_1) + get_drask_lamp(DRASK_LAMP_MISSILE_WARNING_2), 2);
		// the nearer missile is 60 m up: the lamp for above, by height and not by north
		EXPECT_EQ(get_drask_lamp(DRASK_LAMP_MISSILE_ABOVE), 1);
		EXPECT_EQ(get_drask_lamp(DRASK_LAMP_MISSILE_BELOW), 0);
		// both are threats in their sectors, steadily
		EXPECT_EQ(get_drask_lamp(drask_lamp(9, 6)), 1);
		EXPECT_EQ(get_drask_lamp(drask_lamp(9, 7)), 1);
	}
	// Lit in some updates but not in all is what flashing means here; the exact phase is left
	// open.
	EXPECT_GT(flashes, 0);
	EXPECT_LT(flashes, 20);
	EXPECT_EQ(far_lit, 20);

	// the farther one becomes the most urgent once the nearer one goes; it is below, and
	// more than 15 s away, so the bar is dark
	destroy_local_entity(near);
	run_updates(1);
	EXPECT_EQ(get_drask_lamp(DRASK_LAMP_MISSILE_BELOW), 1);
	EXPECT_EQ(get_drask_lamp(DRASK_LAMP_MISSILE_ABOVE), 0);
	EXPECT_TRUE(lit_lamps(DRASK_LAMP_FIRST_APPROACH_SEGMENT, DRASK_LAMP_FIRST_APPROACH_SEGMENT + 14).empty());

	// a slower radar missile behind on the left, steady; with the RWS damaged only the infrared one shows,
	// with the TWD damaged nothing
	entity *radar_missile = create_threat(THREAT_TYPE_RADAR_MISSILE, {-1500.0f, 0.0f, -1500.0f}, 50.0f);
	// This one needs about 42 s at 50 m/s, so the infrared missile with its 21 s stays the most
	// urgent and the new one must show steadily in the left rear sector.
	ASSERT_NE(radar_missile, nullptr);
	run_updates(1);
	EXPECT_EQ(get_drask_lamp(DRASK_LAMP_THREAT_LEFT_REAR), 1);
	EXPECT_EQ(get_drask_lamp(DRASK_LAMP_MISSILE_LEFT_REAR), 1);
	// RWS damage hides the radar missile but leaves the infrared one's sector lit, while TWD
	// damage in the next step blanks the whole display.
	drask_avionics_damage = DRASK_DAMAGE_RWS;
	run_updates(1);
	EXPECT_EQ(get_drask_lamp(DRASK_LAMP_THREAT_LEFT_REAR), 0);
	EXPECT_EQ(get_drask_lamp(DRASK_LAMP_MISSILE_LEFT_REAR), 0);
	EXPECT_EQ(get_drask_lamp(DRASK_LAMP_FIRST_THREAT_TYPE), 0);
	EXPECT_EQ(get_drask_lamp(drask_lamp(9, 7)), 1);
	drask_avionics_damage = DRASK_DAMAGE_TWD;
	run_updates(1);
	EXPECT_TRUE(lit_lamps(drask_lamp(5, 3), drask_lamp(10, 7)).empty());
}

TEST_F(DraskTest, AMissileInItsLastSecondCountsOnlyWhileItStillCloses)
{
	// At 50 m and 100 m/s the impact is 0.5 s off, which lights all 15 segments.
	entity *closing = create_threat(THREAT_TYPE_INFRARED_MISSILE, {0.0f, 0.0f, 50.0f}, 100.0f);
	ASSERT_NE(closing, nullptr);
	run_updates(1);
	EXPECT_EQ(get_drask_lamp(DRASK_LAMP_MISSILE_WARNING_1), 1);
	EXPECT_EQ(lit_lamps(DRASK_LAMP_FIRST_APPROACH_SEGMENT, DRASK_LAMP_FIRST_APPROACH_SEGMENT + 14).size(), 15u);
	// turned away it is past
	matrix3x3 m;
	// With all angles zero the missile flies towards +z. It is ahead of the gunship, so it now
	// moves away, although its distance would still give half a second.
	get_3d_transformation_matrix(m, 0.0f, 0.0f, 0.0f);
	set_local_entity_attitude_matrix(closing, m);
	run_updates(1);
	EXPECT_EQ(get_drask_lamp(DRASK_LAMP_MISSILE_WARNING_1), 0);
	// its type lamp still shows the threat
	EXPECT_EQ(get_drask_lamp(DRASK_LAMP_FIRST_THREAT_TYPE + 1), 1);
}

TEST_F(DraskTest, AThreatTypeOffTheTableIsNoThreatAnywhere)
{
	// Values next to and beyond the threat types. Each must read back as no threat, light nothing,
	// and leave both tone timers at 0 when the reaction is called directly.
	for (int type : {7, 9, -1})
	{
		entity *odd = create_odd_threat(type);
		EXPECT_EQ(get_entity_threat_type(odd), THREAT_TYPE_NONE);
		run_updates(1);
		EXPECT_TRUE(lit_lamps(drask_lamp(5, 3), drask_lamp(10, 7)).empty()) << type;
		react_to_drask_threat(odd);
		EXPECT_EQ(drask_missile_tone_timer, 0.0f);
		EXPECT_EQ(drask_radar_lock_tone_timer, 0.0f);
		destroy_local_entity(odd);
	}
}

TEST_F(DraskTest, TheMasterWarningFlashesUntilAcknowledgedAndTheEngineCheckStartsItOnce)
{
	record.left_engine_temperature.value = 810.0f;
	std::vector<spoken> said = listen([&] { run_updates(1); });
	ASSERT_EQ(said.size(), 1u);
	EXPECT_EQ(said[0].phrase, 32);
	EXPECT_EQ(sound_on(ENTITY_SUB_TYPE_EFFECT_SOUND_MCA), 1);
	// it flashes with a half-second half period; the alarm stops after 3 s, the flashing goes on
	int changes = 0, last = get_drask_lamp(DRASK_LAMP_MASTER_WARNING);
	// Forty updates of 0.125 s are five seconds, and a change every half second makes ten. The
	// step is an exact binary fraction, so the sums carry no rounding that could shift a change.
	// The engine stays hot all the while, and the silence in each step shows that the check speaks
	// only once.
	for (int i = 0; i < 40; i++)
	{
		said = listen([&] { run_updates(1, 0.125f); });
		EXPECT_TRUE(said.empty());
		changes += get_drask_lamp(DRASK_LAMP_MASTER_WARNING) != last;
		last = get_drask_lamp(DRASK_LAMP_MASTER_WARNING);
		// After this update 22 steps have passed, or 2.75 s, so the alarm must still be sounding
		// just before its 3 s are over.
		if (i == 21)
		{
			EXPECT_EQ(sound_on(ENTITY_SUB_TYPE_EFFECT_SOUND_MCA), 1);
		}
	}
	EXPECT_EQ(changes, 10);
	EXPECT_EQ(sound_on(ENTITY_SUB_TYPE_EFFECT_SOUND_MCA), 0);
	acknowledge_drask_master_warning();
	// The temperature is still above the limit, so this shows that a warning once acknowledged
	// does not come back for the same fault.
	run_updates(10);
	EXPECT_EQ(get_drask_lamp(DRASK_LAMP_MASTER_WARNING), 0);
	// only a fall below 80 percent and a new rise start it again
	record.left_engine_temperature.value = 790.0f;
	run_updates(1);
	record.left_engine_temperature.value = 810.0f;
	said = listen([&] { run_updates(1); });
	EXPECT_EQ(said.size(), 1u);
	EXPECT_EQ(get_drask_lamp(DRASK_LAMP_MASTER_WARNING), 1);
}

TEST_F(DraskTest, StatusDamageWeaponAndFixedLampsFollowTheirSources)
{
	load({WEAPON_2A42_30MM_HE_ROUND, WEAPON_2A42_30MM_AP_ROUND, WEAPON_ATAKA});
	record.damage = DYNAMICS_DAMAGE_LEFT_ENGINE_FIRE | DYNAMICS_DAMAGE_LOW_OIL_PRESSURE;
	record.flags = DYNAMICS_FLAG_RIGHT_ENGINE_OVER_TORQUE | DYNAMICS_FLAG_WHEEL_BRAKE;
	drask_avionics_damage = DRASK_DAMAGE_RADAR | DRASK_DAMAGE_NVG;
	fire_extinguisher_used = 1;
	global_options.automatic_mode = 1;
	run_updates(1);
	EXPECT_EQ(get_drask_lamp(DRASK_LAMP_ENGINE_1_FIRE), 1);
	EXPECT_EQ(get_drask_lamp(DRASK_LAMP_ENGINE_2_FIRE), 0);
	EXPECT_EQ(get_drask_lamp(DRASK_LAMP_OVER_TORQUE), 1);
	EXPECT_EQ(get_drask_lamp(DRASK_LAMP_WHEEL_BRAKE), 1);
	EXPECT_EQ(get_drask_lamp(DRASK_LAMP_FIRE_EXTINGUISHER_USED), 1);
	EXPECT_EQ(get_drask_lamp(DRASK_LAMP_CPG_COUNTERMEASURES), 1);
	// The damage lamps form a run of 14. Radar damage lights the first and NVG damage the last,
	// which checks both ends of the run.
	EXPECT_EQ(lit_lamps(DRASK_LAMP_FIRST_DAMAGE, DRASK_LAMP_FIRST_DAMAGE + 13), (std::vector<int>{DRASK_LAMP_FIRST_DAMAGE, DRASK_LAMP_FIRST_DAMAGE + 13}));
	EXPECT_EQ(lit_lamps(drask_lamp(11, 0), drask_lamp(12, 0)),
		(std::vector<int>{DRASK_LAMP_OIL_PRESSURE_LOW_1, DRASK_LAMP_OIL_PRESSURE_LOW_2, DRASK_LAMP_ALWAYS_LIT_1, DRASK_LAMP_ALWAYS_LIT_2}));
	// with the auto pilot on no over-torque
	set_local_entity_int_value(gunship, INT_TYPE_AUTO_PILOT, 1);
	run_updates(1);
	EXPECT_EQ(get_drask_lamp(DRASK_LAMP_OVER_TORQUE), 0);
	EXPECT_EQ(get_drask_lamp(DRASK_LAMP_AUTO_PILOT), 1);
	set_local_entity_int_value(gunship, INT_TYPE_AUTO_PILOT, 0);

	// the selected weapon's station flashes with a 1.5 s period; a loaded one is steady
	select_gunship_weapon(WEAPON_2A42_30MM_HE_ROUND);
	// Thirty updates make 3 s, or two periods of 1.5 s, so about four changes are due. Three to
	// five are accepted, since the phase at the start is not fixed.
	int he_on = 0, ap_on = 0, changes = 0, last = get_drask_lamp(drask_lamp(0, 6));
	for (int i = 0; i < 30; i++)
	{
		run_updates(1);
		he_on += get_drask_lamp(drask_lamp(0, 6));
		ap_on += get_drask_lamp(drask_lamp(0, 5));
		changes += get_drask_lamp(drask_lamp(0, 6)) != last;
		last = get_drask_lamp(drask_lamp(0, 6));
	}
	EXPECT_EQ(ap_on, 30);
	EXPECT_GE(changes, 3);
	EXPECT_LE(changes, 5);
	// a damaged package shows its damaged lamp instead
	damage_local_weapon_package(gunship, 4, WEAPON_2A42_30MM_AP_ROUND, 1);
	run_updates(1);
	EXPECT_EQ(get_drask_lamp(drask_lamp(0, 5)), 0);
	EXPECT_EQ(get_drask_lamp(drask_lamp(1, 3)), 1);
	(void)he_on;
}

// ---- damage ----

TEST_F(DraskTest, EachNewFailureStartsTheMasterWarningAndSpeaksItsMessageOnce)
{
	const struct
	{
		std::uint32_t bit;
		int speech;
	} rows[] = {
		{0x1, 0}, {0x2, 1}, {0x8, 2}, {0x10, 5}, {0x40, 7}, {0x80, 8}, {0x200, 9}, {0x800, 10}, {0x2000, 11}, {0x8000, 12}, {0x20000, 13},
		{0x40000, 15}, {0x100000, 17}, {0x200000, 30}, {0x400000, 26}, {0x800000, 27}, {0x2000000, 27}, {0x4000000, 27}, {0x10000000, 27},
		{0x20000000, 28}, {0x80000000u, 29},
	};
	// Ties this table to the real one: a failure row added there without one here stops the test
	// instead of going unchecked.
	ASSERT_EQ((int)(sizeof(rows) / sizeof(rows[0])), NUM_DRASK_FAILURE_ROWS);
	for (const auto &row : rows)
	{
		// Each row begins with no damage in the avionics and none in the flight model, so the
		// flight model's avionics flag found below was raised by this one failure.
		drask_avionics_damage = 0;
		record.damage = 0;
		acknowledge_drask_master_warning();
		std::vector<spoken> said = listen([&] { set_drask_avionics_damage(row.bit); });
		EXPECT_EQ(drask_avionics_damage, row.bit);
		ASSERT_EQ(said.size(), 1u) << std::hex << row.bit;
		EXPECT_EQ(said[0].phrase, row.speech) << std::hex << row.bit;
		EXPECT_EQ(get_drask_lamp(DRASK_LAMP_MASTER_WARNING), 1);
		EXPECT_EQ(record.damage, DYNAMICS_DAMAGE_AVIONICS);
		// again: nothing more
		acknowledge_drask_master_warning();
		// The bit is already set, so the second call must neither speak nor start the master
		// warning that was just acknowledged.
		said = listen([&] { set_drask_avionics_damage(row.bit); });
		EXPECT_TRUE(said.empty());
		EXPECT_EQ(get_drask_lamp(DRASK_LAMP_MASTER_WARNING), 0);
	}
	// the unused bits fail nothing
	drask_avionics_damage = 0;
	EXPECT_TRUE(listen([] { set_drask_avionics_damage(DRASK_DAMAGE_UNUSED_BITS); }).empty());
	EXPECT_EQ(drask_avionics_damage, 0u);
}

TEST_F(DraskTest, AFailureSwitchesOffWhatDependsOnTheSystem)
{
	load({WEAPON_2A42_30MM_HE_ROUND, WEAPON_2A42_30MM_AP_ROUND, WEAPON_ATAKA});
	// the radar fails under the air radar: acquisition off; the FLIR under the ground radar: kept
	press(KEY_HOME);
	// Here the damage goes through set_drask_avionics_damage, which also switches off what
	// depended on the system. Writing the bits directly, as other tests do, would skip that part.
	set_drask_avionics_damage(DRASK_DAMAGE_RADAR);
	EXPECT_EQ(target_acquisition_system, TARGET_ACQUISITION_SYSTEM_OFF);
	drask_avionics_damage = 0;
	press(KEY_INSERT);
	set_drask_avionics_damage(DRASK_DAMAGE_FLIR);
	EXPECT_EQ(target_acquisition_system, TARGET_ACQUISITION_SYSTEM_GROUND_RADAR);
	press(KEY_PAGE_UP);
	set_drask_avionics_damage(DRASK_DAMAGE_HMS);
	EXPECT_EQ(target_acquisition_system, TARGET_ACQUISITION_SYSTEM_OFF);

	set_local_entity_int_value(gunship, INT_TYPE_RADAR_JAMMER_ON, 1);
	set_local_entity_int_value(gunship, INT_TYPE_INFRA_RED_JAMMER_ON, 1);
	night_vision = 1;
	// The failures add up from here on without a reset. Checking the radar jammer after the
	// infrared one has failed shows that each failure turns off only its own device.
	set_drask_avionics_damage(DRASK_DAMAGE_IR_JAMMER);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_INFRA_RED_JAMMER_ON), 0);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_RADAR_JAMMER_ON), 1);
	set_drask_avionics_damage(DRASK_DAMAGE_RADAR_JAMMER);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_RADAR_JAMMER_ON), 0);
	set_drask_avionics_damage(DRASK_DAMAGE_NVG);
	EXPECT_EQ(night_vision, 0);

	// a jammed gun damages both gun packages and another weapon is selected
	select_gunship_weapon(WEAPON_2A42_30MM_HE_ROUND);
	set_drask_avionics_damage(DRASK_DAMAGE_GUN);
	for (int weapon : {WEAPON_2A42_30MM_HE_ROUND, WEAPON_2A42_30MM_AP_ROUND})
	{
		int sub_type, count, damaged = 0;
		ASSERT_TRUE(get_weapon_package_status(gunship, 4, weapon, &sub_type, &count, &damaged));
		EXPECT_EQ(damaged, 1) << weapon;
	}
	EXPECT_EQ(selected(), WEAPON_ATAKA);

	// a reload brings the gun back, not the systems
	get_avionics_access_functions().notify_gunship_weapons_reloaded(gunship);
	// The reload clears the gun failure alone; the NVG bit from above is the marker that the other
	// failures survive it.
	EXPECT_EQ(drask_avionics_damage & DRASK_DAMAGE_GUN, 0u);
	EXPECT_NE(drask_avionics_damage & DRASK_DAMAGE_NVG, 0u);
	EXPECT_GT(rounds(WEAPON_2A42_30MM_HE_ROUND), 0);
}

TEST_F(DraskTest, RepairsClearTheFailuresAndLeaveTheUnusedBits)
{
	// a full repair of every bit leaves the unused mask
	drask_avionics_damage = 0xFFFFFFFFu;
	fire_extinguisher_used = 1;
	get_avionics_access_functions().repair_gunship_avionics(gunship);
	// These are the eleven bits outside the 21 failure bits listed in the speech test, so a full
	// repair of all ones must leave exactly them. The gunship's damage attribute has to follow the
	// new value.
	EXPECT_EQ(drask_avionics_damage, 0x49095524u);
	EXPECT_EQ(fire_extinguisher_used, 0);
	EXPECT_EQ((std::uint32_t)get_local_entity_int_value(gunship, INT_TYPE_HELICOPTER_DAMAGE_FLAGS), 0x49095524u);

	// a partial repair with no failures draws nothing from the generator
	drask_avionics_damage = 0;
	// Seeding twice with the same number gives the same sequence, so the value after the repair
	// equals the recorded one only if the repair drew nothing.
	set_random_seed(77);
	const int next = get_random_value();
	set_random_seed(77);
	partially_repair_drask_avionics();
	EXPECT_EQ(get_random_value(), next);

	// each failure draws once and stays only above nine tenths
	const std::uint32_t failed = DRASK_DAMAGE_RADAR | DRASK_DAMAGE_TV | DRASK_DAMAGE_FLARES;
	for (int seed = 1; seed < 40; seed++)
	{
		set_random_seed(seed);
		// Replays the draws the repair should make, one for each failed bit in this order. A draw
		// is scaled by 32767, so a failure stays when its value is above about 29490, roughly one
		// time in ten. A change in the order of the draws would give other bits.
		std::uint32_t want = 0;
		for (std::uint32_t bit : {DRASK_DAMAGE_RADAR, DRASK_DAMAGE_TV, DRASK_DAMAGE_FLARES})
			if ((float)get_random_value() / 32767.0f > 0.9f)
				want |= bit;
		drask_avionics_damage = failed;
		set_random_seed(seed);
		partially_repair_drask_avionics();
		EXPECT_EQ(drask_avionics_damage, want) << seed;
	}
}

TEST_F(DraskTest, DamageLevelsDrawOneTwoOrThreeBitsAndOtherLevelsAreFatal)
{
	for (int level = 0; level < 3; level++)
	{
		drask_avionics_damage = 0;
		set_random_seed(500 + level);
		std::uint32_t want = 0;
		// Level 0 draws one bit, level 1 two and level 2 three. Unused bits are masked out and a
		// bit drawn twice counts once, so the damage can hold fewer failures than draws.
		for (int i = 0; i <= level; i++)
			want |= (1u << (get_random_value() % 32)) & ~DRASK_DAMAGE_UNUSED_BITS;
		set_random_seed(500 + level);
		get_avionics_access_functions().damage_gunship_avionics(gunship, level);
		EXPECT_EQ(drask_avionics_damage, want) << level;
	}
	drask_avionics_damage = 0;
	EXPECT_FATAL(damage_drask_avionics(3), "Invalid damage_level = 3");
	EXPECT_FATAL(damage_drask_avionics(-1), "Invalid damage_level = -1");
	EXPECT_EQ(drask_avionics_damage, 0u);
	// the flight model's own damage starts the master warning too
	acknowledge_drask_master_warning();
	get_avionics_access_functions().show_gunship_dynamics_damage(DYNAMICS_DAMAGE_FUEL_LEAK);
	EXPECT_EQ(get_drask_lamp(DRASK_LAMP_MASTER_WARNING), 1);
}

// ---- weapon firing ----

TEST_F(DraskTest, TheLaunchRulesByWeaponAndLockType)
{
	// by lock type 0..9: guns and rockets refuse only NO WEAPON; the Igla and the Ataka take
	// NO BORESIGHT, MIN RANGE and VALID; the Vikhr, like the other weapons, is never refused
	const struct
	{
		int weapon;
		// One character for each lock type, indexed by its value: '1' lets the weapon go and '0'
		// refuses it.
		const char *allowed;
	} rows[] = {
		{WEAPON_GSH23_23MM_ROUND, "1011111111"},
		{WEAPON_2A42_30MM_HE_ROUND, "1011111111"},
		{WEAPON_2A42_30MM_AP_ROUND, "1011111111"},
		{WEAPON_S8, "1011111111"},
		{WEAPON_S13, "1011111111"},
		{WEAPON_IGLA_V, "0000001101"},
		{WEAPON_ATAKA, "0000001101"},
		{WEAPON_VIKHR, "1111111111"},
		{WEAPON_NO_WEAPON, "0000000000"},
	};
	for (const auto &row : rows)
		for (int lock = 0; lock < NUM_WEAPON_LOCK_TYPES; lock++)
			EXPECT_EQ(check_drask_launch_allowed(row.weapon, lock), row.allowed[lock] - '0') << row.weapon << " lock " << lock;

	// a refused request is dropped, not kept for later
	load({WEAPON_ATAKA});
	select_gunship_weapon(WEAPON_ATAKA);
	const int before = rounds(WEAPON_ATAKA);
	// Beyond maximum range the Ataka is refused. The request is dropped at once, so when the lock
	// improves to one that would allow a launch, nothing leaves until the trigger is pulled again.
	weapon_lock_type = WEAPON_LOCK_MAX_RANGE;
	pending_fire_requests = 1;
	update_drask_weapon_firing();
	EXPECT_EQ(rounds(WEAPON_ATAKA), before);
	EXPECT_EQ(pending_fire_requests, 0);
	weapon_lock_type = WEAPON_LOCK_MIN_RANGE;
	update_drask_weapon_firing();
	EXPECT_EQ(rounds(WEAPON_ATAKA), before);
	// Three requests bring only two launches, since one update fires at most two.
	pending_fire_requests = 3;
	update_drask_weapon_firing();
	EXPECT_EQ(rounds(WEAPON_ATAKA), before - 2);

	// the Igla's lock-on tone sounds only with a valid lock
	load({WEAPON_IGLA_V});
	select_gunship_weapon(WEAPON_IGLA_V);
	// The tone has to go off and come back, so the order valid, minimum range, valid tests both
	// changes. At minimum range the Igla may be launched but still gives no tone.
	for (int lock : {(int)WEAPON_LOCK_VALID, (int)WEAPON_LOCK_MIN_RANGE, (int)WEAPON_LOCK_VALID})
	{
		weapon_lock_type = lock;
		update_drask_weapon_firing();
		EXPECT_EQ(sound_on(ENTITY_SUB_TYPE_EFFECT_SOUND_LOCK_ON_TONE), lock == WEAPON_LOCK_VALID) << lock;
	}
	select_gunship_weapon(WEAPON_NO_WEAPON);
	update_drask_weapon_firing();
	EXPECT_EQ(sound_on(ENTITY_SUB_TYPE_EFFECT_SOUND_LOCK_ON_TONE), 0);
}

// A salvo of all rockets ends with the pods: nothing is left owing once they are empty,
// and no update launches more than the pods hold.
TEST_F(DraskTest, AnAllSalvoEndsWhenThePodsAreEmpty)
{
	load({WEAPON_S8});
	select_gunship_weapon(WEAPON_S8);
	weapon_lock_type = WEAPON_LOCK_NO_TARGET;
	// Far more than the pods hold, so the salvo must be ended by the empty pods and not by its own
	// count.
	rocket_salvo_size = 1000;
	const int before = rounds(WEAPON_S8);
	ASSERT_GT(before, 0);
	pending_fire_requests = 1;
	int updates = 0;
	// Follows the rounds down from one update to the next. The cap of 1000 updates ends the loop
	// if launching ever stalls, so the test fails instead of hanging.
	for (int left = before; left > 0 && updates < 1000; updates++)
	{
		update_drask_weapon_firing();
		const int now = rounds(WEAPON_S8);
		EXPECT_GE(now, 0);
		EXPECT_LE(left - now, 2);
		left = now;
	}
	EXPECT_EQ(rounds(WEAPON_S8), 0);
	// One more update with empty pods is where a salvo still owing rounds has to be cancelled.
	update_drask_weapon_firing();
	EXPECT_EQ(salvo_rounds_remaining, 0) << "nothing owed from empty pods";
	EXPECT_EQ(pending_fire_requests, 0);
}

TEST_F(DraskTest, SalvosGoTwoRocketsAnUpdateAndTheGshFiresTwiceWhileHeld)
{
	load({WEAPON_S8});
	select_gunship_weapon(WEAPON_S8);
	weapon_lock_type = WEAPON_LOCK_NO_TARGET;
	rocket_salvo_size = 8;
	const int before = rounds(WEAPON_S8);
	ASSERT_GE(before, 8);
	pending_fire_requests = 1;
	// Eight rockets at two an update take four updates; the fifth, after the loop, must launch
	// none.
	for (int update = 1; update <= 4; update++)
	{
		update_drask_weapon_firing();
		EXPECT_EQ(before - rounds(WEAPON_S8), 2 * update);
	}
	update_drask_weapon_firing();
	EXPECT_EQ(before - rounds(WEAPON_S8), 8);
	EXPECT_EQ(salvo_rounds_remaining, 0);

	const int gsh_config = find_configuration({WEAPON_GSH23_23MM_ROUND});
	// The table may have no configuration with this gun; then this part is passed over without a
	// failure.
	if (gsh_config)
	{
		set_local_entity_int_value(gunship, INT_TYPE_WEAPON_CONFIG_TYPE, gsh_config);
		initialise_weapon_package_status(gunship);
		select_gunship_weapon(WEAPON_GSH23_23MM_ROUND);
		int launched = 0;
		const int gsh_before = rounds(WEAPON_GSH23_23MM_ROUND);
		// The trigger is held for a single update, with the frame time set by hand as the firing
		// step is called alone. Two shots may show either as two launched entities or as a fall of
		// at least two in the rounds.
		fire_held = 1;
		delta_time = 0.1f;
		update_drask_weapon_firing();
		fire_held = 0;
		for (entity *en = get_local_entity_first_child(gunship, LIST_TYPE_LAUNCHED_WEAPON); en; en = get_local_entity_child_succ(en, LIST_TYPE_LAUNCHED_WEAPON))
			launched++;
		EXPECT_TRUE(launched == 2 || gsh_before - rounds(WEAPON_GSH23_23MM_ROUND) >= 2) << launched;
	}
}

TEST_F(DraskTest, NineThreatsMakeTheManyThreatsCallAndEightDoNot)
{
	// a seed whose first draw makes a call (not the silent fourth choice)
	int seed = 1;
	// Searches for a seed instead of naming one, so the test goes on working if the generator's
	// sequence changes. A draw of 3 in four picks silence, which would look the same as no call at
	// all.
	for (;; seed++)
	{
		set_random_seed(seed);
		if (get_random_value() % 4 != 3)
			break;
	}
	std::vector<entity *> threats;
	for (int i = 0; i < 8; i++)
		threats.push_back(create_radar_threat(THREAT_TYPE_RADAR_2, {2000.0f, 0.0f, 100.0f * (float)i}, 1));
	ASSERT_NE(threats.back(), nullptr);
	// The seed is set again right before each update, after the threats have been made, so the
	// first draw in the update is the one the search tested. Any of the three phrases counts,
	// because the draw decides which one is spoken.
	auto many_calls = [&] {
		int calls = 0;
		set_random_seed(seed);
		for (const spoken &s : listen([] { update_drask_threat_tones(); }))
			calls += s.message == ENTITY_COMMS_PLAY_CPG_MESSAGE && (s.phrase == 11 || s.phrase == 108 || s.phrase == 115) && s.category == 26;
		return calls;
	};
	EXPECT_EQ(many_calls(), 0);
	threats.push_back(create_radar_threat(THREAT_TYPE_RADAR_2, {2000.0f, 0.0f, 900.0f}, 1));
	EXPECT_EQ(many_calls(), 1);
}

TEST_F(DraskTest, WithTheCoPilotOnCountermeasuresTheJammersFollowTheThreats)
{
	global_options.automatic_mode = 1;
	// A first update with no threats, so that the jammers switched on below are the answer to the
	// missiles.
	run_updates(1);
	entity *infrared = create_threat(THREAT_TYPE_INFRARED_MISSILE);
	ASSERT_NE(infrared, nullptr);
	run_updates(1);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_INFRA_RED_JAMMER_ON), 1);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_RADAR_JAMMER_ON), 0);
	entity *radar = create_threat(THREAT_TYPE_RADAR_MISSILE);
	run_updates(1);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_RADAR_JAMMER_ON), 1);
	// the pilot's switch does nothing meanwhile
	press(KEY_J);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_RADAR_JAMMER_ON), 1);
	// with the RWS failed the radar threat asks for no jammer
	drask_avionics_damage = DRASK_DAMAGE_RWS;
	// The infrared missile is still there, but the radar missile can no longer be heard, so the
	// radar jammer goes off although the missile has not gone away.
	run_updates(1);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_RADAR_JAMMER_ON), 0);
	drask_avionics_damage = 0;
	destroy_local_entity(infrared);
	destroy_local_entity(radar);
	run_updates(1);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_INFRA_RED_JAMMER_ON), 0);
}

TEST_F(DraskTest, ANewThreatIsReactedToOnceThroughTheGunshipsNotification)
{
	// a seed whose call case always speaks (cases 1 to 4)
	int seed = 1;
	// The call is picked by a draw of six, and values 1 to 4 are the ones sure to speak. The seed
	// is set again just before the missile is made, so the reaction gets this very draw.
	for (;; seed++)
	{
		set_random_seed(seed);
		const int v = get_random_value() % 6;
		if (v >= 1 && v <= 4)
			break;
	}
	set_random_seed(seed);
	entity *missile = nullptr;
	// The missile is created inside the listener because the gunship is notified as the missile
	// takes it for its target; by the time creation returns, the call has been made.
	std::vector<spoken> said = listen([&] { missile = create_threat(THREAT_TYPE_INFRARED_MISSILE); });
	ASSERT_NE(missile, nullptr);
	int calls = 0;
	for (const spoken &s : said)
		calls += s.message == ENTITY_COMMS_PLAY_CPG_MESSAGE;
	EXPECT_EQ(calls, 1);
	EXPECT_EQ(drask_missile_tone_timer, drask_threat_tone_time);
	EXPECT_EQ(sound_on(ENTITY_SUB_TYPE_EFFECT_SOUND_INCOMING_MISSILE_WARNING), 1);
	// the tone stops 1.5 s later
	run_updates(16);
	// Sixteen updates of 0.1 s are 1.6 s, just past the tone's 1.5 s.
	EXPECT_EQ(sound_on(ENTITY_SUB_TYPE_EFFECT_SOUND_INCOMING_MISSILE_WARNING), 0);

	// with the RWS failed a radar missile is not heard, an infrared one is
	drask_avionics_damage = DRASK_DAMAGE_RWS;
	// Cleared by hand so that any value other than 0 after the next creation would show a reaction
	// to the radar missile.
	drask_missile_tone_timer = 0.0f;
	entity *radar_missile = create_threat(THREAT_TYPE_RADAR_MISSILE);
	EXPECT_EQ(drask_missile_tone_timer, 0.0f);
	react_to_drask_threat(missile);
	EXPECT_EQ(drask_missile_tone_timer, drask_threat_tone_time);
	// with the TWD failed nothing
	drask_avionics_damage = DRASK_DAMAGE_TWD;
	drask_missile_tone_timer = 0.0f;
	react_to_drask_threat(missile);
	react_to_drask_threat(radar_missile);
	EXPECT_EQ(drask_missile_tone_timer, 0.0f);
}

TEST_F(DraskTest, TheAtakaTimeToImpactIsItsRangeOverItsSpeed)
{
	// With no Ataka in flight there is nothing to time, and the answer is 0.
	EXPECT_EQ(get_drask_ataka_time_to_impact(), 0.0f);
	entity *tank = create_tank(0.0f, 2000.0f);
	entity *ataka = create_local_entity(ENTITY_TYPE_WEAPON, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, WEAPON_ATAKA, ENTITY_ATTR_PARENT,
		LIST_TYPE_LAUNCHED_WEAPON, gunship, ENTITY_ATTR_PARENT, LIST_TYPE_TARGET, tank, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, (double)home.x, 0.0,
		(double)(home.z + 1000.0f), ENTITY_ATTR_END);
	const vec3d position = {home.x, 0.0f, home.z + 1000.0f};
	set_local_entity_vec3d(ataka, VEC3D_TYPE_POSITION, &position);
	// one at rest gives none
	set_local_entity_float_value(ataka, FLOAT_TYPE_VELOCITY, 0.0f);
	// At rest the range would be divided by a speed of zero, so this case has to give 0 as well.
	// At 400 m/s the 1000 m from missile to tank take 2.5 s.
	EXPECT_EQ(get_drask_ataka_time_to_impact(), 0.0f);
	set_local_entity_float_value(ataka, FLOAT_TYPE_VELOCITY, 400.0f);
	EXPECT_NEAR(get_drask_ataka_time_to_impact(), 2.5f, 1e-3f);
}
}
