// The common avionics layer in a headless flight over the vehicles' flat world: the
// player's gunship is the real helicopter type set through the gunship switch, its
// targets are real road vehicles; the gunship types' own layers are recorders.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/input/events.h"
#include "engine/platform/scan_codes.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "source/avionics/avionics.h"
#include "source/avionics/avionics_damage.h"
#include "source/avionics/eo_sensor.h"
#include "source/avionics/helmet_sight.h"
#include "source/avionics/hud_state.h"
#include "source/avionics/radar.h"
#include "source/avionics/targets.h"
#include "source/avionics/weapons.h"
#include "source/dynamics/dynamics.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/system/entity.h"
#include "source/global/avionics_access.h"
#include "source/global/comms_model.h"
#include "source/global/player_view.h"
#include "source/global_options.h"
#include "tests/support/demo_objects.h"
#include "tests/vehicle/vehicle_world.h"

namespace
{
// What reached each gunship type's own layer.
struct layer_record
{
	// Plain counters show how often a hook ran. The damage hooks keep their arguments in vectors
	// instead, so a test can check both the values and their order.
	int initialised, deinitialised, updates, repairs, partial_repairs, reloads;
	std::vector<int> damage_levels;
	std::vector<int> dynamics_damage;
};

// Indexed by gunship type: entry 0 belongs to the Falxon layer and entry 1 to the Drask layer.
layer_record records[NUM_AVIONICS_GUNSHIP_TYPES];

// These two do nothing. What counts is that they are different functions, so the address on top of
// the event sets tells which layer was chosen.
void falxon_events(void) {}
void drask_events(void) {}

// The hooks are plain functions with no argument that names their layer, so the type is a template
// parameter and each instantiation writes to its own entry of records.
template <int type>
struct recorder
{
	static void initialise(void) { records[type].initialised++; }
	static void deinitialise(void) { records[type].deinitialised++; }
	static void update(void) { records[type].updates++; }
	static void damage(int level) { records[type].damage_levels.push_back(level); }
	static void repair(void) { records[type].repairs++; }
	static void partially_repair(void) { records[type].partial_repairs++; }
	static void dynamics(int damage) { records[type].dynamics_damage.push_back(damage); }
	static void reloaded(void) { records[type].reloads++; }
	static void nothing(void) {}
	static void viewpoint_as_given(viewpoint *) {}
};

template <int type>
gunship_avionics_layer make_recording_layer(void (*events)(void))
{
	// The initialiser is positional, so the order here has to follow the fields of
	// gunship_avionics_layer. Two hooks with the same signature swapped by mistake would still
	// compile and count in the wrong place.
	return {recorder<type>::initialise, recorder<type>::deinitialise, recorder<type>::update, events, recorder<type>::damage, recorder<type>::repair,
		recorder<type>::partially_repair, recorder<type>::dynamics, recorder<type>::reloaded, recorder<type>::nothing, recorder<type>::viewpoint_as_given,
		recorder<type>::nothing};
}

constexpr float pi = 3.14159265f;

// SetUp creates the gunship but does not fly it. A test first adjusts the options, then calls fly,
// which brings the avionics up for the type chosen at that moment.
struct AvionicsTest : vehicle_world_fixture
{
	global_options_data kept_options;
	entity *group = nullptr;
	entity *gunship = nullptr;
	entity_comms_game_functions kept_comms_game;
	// Offsets for tanks are measured from here. At 30 m up, a tank on the ground 1000 m ahead lies
	// about 0.03 radians below the nose.
	const vec3d home = {4000.0f, 30.0f, 1500.0f};

	void SetUp() override
	{
		vehicle_world_fixture::SetUp();
		overload_helicopter_functions();
		overload_helicopter_message_responses();
		// The options and the comms table are globals that the lines below overwrite, so both are
		// copied first and put back in TearDown.
		kept_options = global_options;
		kept_comms_game = entity_comms_game;
		set_global_options_defaults();
		global_options.gunship_type = GUNSHIP_TYPE_FALXON;
		global_options.player_side = 1;
		global_options.hud_colour_index = 0;
		global_options.cpg_assist_type = CPG_ASSIST_TYPE_REAL;
		for (layer_record &r : records)
			r = {};
		// Static, because the pointers registered below have to stay valid after SetUp returns.
		static const gunship_avionics_layer falxon = make_recording_layer<0>(falxon_events);
		static const gunship_avionics_layer drask = make_recording_layer<1>(drask_events);
		set_gunship_avionics_layer(GUNSHIP_TYPE_FALXON, &falxon);
		set_gunship_avionics_layer(GUNSHIP_TYPE_DRASK, &drask);
		install_avionics();
		entity_comms_game.get_gunship_entity = get_gunship_entity;
		initialise_event_sets();
		push_empty_event_set();
		dropped_exchanged_gunship_targets = 0;
		// The group comes first, because create_gunship names it as the new helicopter's parent.
		group = create_bag(BAG_GROUP);
		gunship = create_gunship(AIRCRAFT_AH64D_FALXON_LONGBOW);
	}

	// A helicopter of the player's side at home, heading north, in the group.
	entity *create_gunship(int sub_type)
	{
		// The attributes form a tagged list closed by ENTITY_ATTR_END. A second call adds another
		// helicopter and does not remove the first, so a test that reassigns gunship has both in
		// the group.
		return create_local_entity(ENTITY_TYPE_HELICOPTER, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, sub_type, ENTITY_ATTR_INT_VALUE,
			INT_TYPE_SIDE, 1, ENTITY_ATTR_INT_VALUE, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION,
			(double)home.x, (double)home.y, (double)home.z, ENTITY_ATTR_ATTITUDE_ANGLES, 0.0, 0.0, 0.0, ENTITY_ATTR_PARENT, LIST_TYPE_MEMBER, group,
			ENTITY_ATTR_END);
	}

	void TearDown() override
	{
		// Clearing the gunship tears the avionics down, which calls the layer's deinitialise hook.
		// It therefore comes before the layers and access functions are unregistered below.
		set_gunship_entity(nullptr);
		set_raw_gunship_entity(nullptr);
		deinitialise_event_sets();
		set_avionics_access_functions(nullptr);
		set_helmet_sight_view_functions(nullptr);
		for (int type = 0; type < NUM_AVIONICS_GUNSHIP_TYPES; type++)
			set_gunship_avionics_layer(type, nullptr);
		global_options = kept_options;
		entity_comms_game = kept_comms_game;
		vehicle_world_fixture::TearDown();
	}

	void fly(void)
	{
		// Setting the gunship is what initialises the avionics. The gunship type in the options is
		// read at this point, so it has to be right before the call.
		set_gunship_entity(gunship);
		ASSERT_EQ(get_gunship_entity(), gunship);
	}

	// A key pressed and released through the event queue, with a modifier key held.
	void press(int key, int modifier_key = -1)
	{
		// The modifier goes down before the key and comes up after it, so the key's own events are
		// handled while it is held. The default of -1 stands for no modifier.
		if (modifier_key >= 0)
			queue_key_event(modifier_key, KEY_STATE_DOWN);
		queue_key_event(key, KEY_STATE_DOWN);
		queue_key_event(key, KEY_STATE_UP);
		if (modifier_key >= 0)
			queue_key_event(modifier_key, KEY_STATE_UP);
		process_events();
	}

	// A tank of the other side at the offset from the gunship's home on the ground.
	entity *create_tank(float dx, float dz)
	{
		// Each call makes a fresh group for its tank, so tanks created in one test do not share a
		// group.
		entity *enemy = create_test_group(2, 15);
		return create_test_vehicle_of_type(ENTITY_TYPE_ROUTED_VEHICLE, VEHICLE_M1A2_ABRAMS, enemy, {home.x + dx, 0.0f, home.z + dz});
	}

	void set_ground_radar(float range, float arc)
	{
		// Clearing the record first puts the sweep offset and the lock flag back to zero. The beam
		// then turns at pi radians a second, about 0.314 in a step of 0.1 s, and swings half the
		// arc to either side of the nose.
		ground_radar = {};
		ground_radar.scan_range = range;
		ground_radar.scan_arc_size = arc;
		ground_radar.sweep_rate = pi;
		ground_radar.sweep_direction = 1.0f;
		ground_radar.auto_target = 1;
	}

	void set_eo(int sensor)
	{
		// The limits are 120 degrees to either side, 60 down and 30 up. The lock and on-target
		// flags are left as they were, and the sensor also becomes the acquisition system.
		eo.eo_sensor = sensor;
		eo.heading_offset = eo.pitch_offset = 0.0f;
		eo.min_heading_offset = -2.0943952f, eo.max_heading_offset = 2.0943952f;
		eo.min_pitch_offset = -1.0471976f, eo.max_pitch_offset = 0.5235988f;
		eo.max_range = 5000.0f;
		target_acquisition_system = sensor;
	}

	entity *target(void)
	{
		// The link runs from the target down: the gunship is a child of the entity it aims at, so
		// its parent on this list is the target, or null when there is none.
		return get_local_entity_parent(gunship, LIST_TYPE_TARGET);
	}

	int on_list(entity *en)
	{
		// Here the link runs the other way from target(): a listed entity is a child of the
		// gunship.
		return get_local_entity_parent(en, LIST_TYPE_GUNSHIP_TARGET) == gunship;
	}
};

// ---- dispatch ----

TEST_F(AvionicsTest, TheGunshipTypeChoosesItsLayerOverTheCommonOneAndTheCopyDecidesTheTearDown)
{
	struct
	{
		// Type 2 has no layer registered. The common avionics still come up for it, but no event
		// set is pushed and neither recorder is touched.
		int type;
		int sets_pushed;
		int falxon, drask;
	} cases[] = {{GUNSHIP_TYPE_FALXON, 2, 1, 0}, {GUNSHIP_TYPE_DRASK, 2, 0, 1}, {2, 0, 0, 0}};
	for (const auto &c : cases)
	{
		for (layer_record &r : records)
			r = {};
		global_options.gunship_type = c.type;
		gunship = create_gunship(get_gunship_type_sub_type(c.type));
		// Counted just before the flight, so the difference shows what the flight itself pushed,
		// and the same number must be back after the tear-down.
		const int sets = get_number_of_event_sets();
		fly();
		EXPECT_EQ(avionics_initialised, 1) << c.type;
		EXPECT_EQ(get_number_of_event_sets() - sets, c.sets_pushed) << c.type;
		if (c.sets_pushed)
		{
			EXPECT_STREQ(get_top_event_set_name(), "falxon avionics events");
			// The set's name is the same for both types, so the function is what tells them apart.
			EXPECT_EQ(get_top_event_set_function(), c.type == GUNSHIP_TYPE_FALXON ? falxon_events : drask_events);
		}
		get_avionics_access_functions().update_avionics();
		// the options may change in flight: the tear-down follows the type taken at set-up
		global_options.gunship_type = 1 - c.type;
		// By now the option holds 1 - type: 0 has become 1, 1 has become 0 and 2 has become -1. A
		// tear-down that read the option would count its deinitialise in the wrong record, or in
		// none.
		set_gunship_entity(nullptr);
		EXPECT_EQ(avionics_initialised, 0);
		EXPECT_EQ(get_number_of_event_sets(), sets) << c.type;
		EXPECT_EQ(records[0].initialised, c.falxon) << c.type;
		EXPECT_EQ(records[0].updates, c.falxon);
		EXPECT_EQ(records[0].deinitialised, c.falxon);
		EXPECT_EQ(records[1].initialised, c.drask) << c.type;
		EXPECT_EQ(records[1].updates, c.drask);
		EXPECT_EQ(records[1].deinitialised, c.drask);
	}
}

TEST_F(AvionicsTest, WithoutAGunshipNothingComesUp)
{
	// The three entry points are called directly with no gunship set. Each has to return without
	// reaching a layer, even though the Falxon layer is registered and chosen in the options.
	initialise_avionics();
	EXPECT_EQ(avionics_initialised, 0);
	update_avionics();
	deinitialise_avionics();
	EXPECT_EQ(records[0].initialised + records[0].updates + records[0].deinitialised, 0);
}

TEST_F(AvionicsTest, ANewFlightStartsInNavigationModeWithNoReferenceNightVisionOffAndNoWeapon)
{
	fly();
	// These values are moved away from their starting state so that the checks after the second
	// fly prove they were reset, not merely left untouched.
	hud_mode = HUD_MODE_WEAPON;
	store_hud_reference();
	EXPECT_EQ(hud_reference_valid, 1);
	EXPECT_FLOAT_EQ(hud_reference_position.x, home.x);
	night_vision = 1;
	rocket_salvo_size = 16;
	set_gunship_entity(nullptr);
	fly();
	EXPECT_EQ(hud_mode, HUD_MODE_NAVIGATION);
	EXPECT_EQ(hud_reference_valid, 0);
	EXPECT_EQ(night_vision, 0);
	EXPECT_EQ(rocket_salvo_size, 1);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON), WEAPON_NO_WEAPON);
	EXPECT_EQ(target_acquisition_system, TARGET_ACQUISITION_SYSTEM_OFF);
	EXPECT_EQ(weapon_lock_type, WEAPON_LOCK_NO_ACQUIRE);
}

// ---- the common keys ----

TEST_F(AvionicsTest, HudColourKeysCycleThroughTheFiveColoursAndKeepTheChoiceInTheOptions)
{
	// Starting at the last index tests the wrap in both directions: K goes from 4 to 0, and
	// Shift+K goes from 0 back to 4 and then to 3.
	global_options.hud_colour_index = 4;
	fly();
	EXPECT_EQ(hud_colour.green, 255);
	EXPECT_EQ(hud_colour.red, 0);
	press(KEY_K);
	EXPECT_EQ(global_options.hud_colour_index, 0);
	EXPECT_EQ(hud_colour.blue, 127);
	press(KEY_K, KEY_LEFT_SHIFT);
	EXPECT_EQ(global_options.hud_colour_index, 4);
	press(KEY_K, KEY_LEFT_SHIFT);
	EXPECT_EQ(global_options.hud_colour_index, 3);
	EXPECT_EQ(hud_colour.red, 200);
	EXPECT_EQ(hud_colour.blue, 0);
}

TEST_F(AvionicsTest, SalvoKeysStepAlongTheSizesAndStopAtTheEnds)
{
	fly();
	// A flight starts at 1. The last entry is repeated because a further press at the top has to
	// leave the size at 1000, and the same holds for 1 on the way down.
	const int up[] = {2, 4, 8, 16, 1000, 1000};
	for (int size : up)
	{
		press(KEY_S);
		EXPECT_EQ(rocket_salvo_size, size);
	}
	const int down[] = {16, 8, 4, 2, 1, 1};
	for (int size : down)
	{
		press(KEY_S, KEY_LEFT_SHIFT);
		EXPECT_EQ(rocket_salvo_size, size);
	}
	// A size of 3 is not one of the steps, so there is no next size to find and the call raises a
	// fatal error.
	rocket_salvo_size = 3;
	EXPECT_THROW(select_next_rocket_salvo_size(), fatal_error_exception);
}

TEST_F(AvionicsTest, WeaponKeysCycleTheLoadedWeaponsAndNoWeaponPutsTheHudInNavigation)
{
	fly();
	std::vector<int> seen;
	for (int i = 0; i < 8; i++)
	{
		// Stepping forward has to land on a real weapon each time. The empty selection is reached
		// by Ctrl+Backspace instead, further down.
		press(KEY_BACKSPACE);
		const int weapon = get_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON);
		ASSERT_NE(weapon, WEAPON_NO_WEAPON);
		EXPECT_EQ(hud_mode, HUD_MODE_WEAPON);
		seen.push_back(weapon);
	}
	// the cycle comes round again, and backwards it retraces
	EXPECT_GT(seen.size(), 1u);
	// The eighth press moved from seen[6] to seen[7], so one step back has to give seen[6].
	press(KEY_BACKSPACE, KEY_LEFT_SHIFT);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON), seen[seen.size() - 2]);
	// Button 1 of joystick 0 does the same as Backspace, so it returns the selection to seen[7].
	queue_joystick_button_event(0, 1, KEY_STATE_DOWN);
	queue_joystick_button_event(0, 1, KEY_STATE_UP);
	process_events();
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON), seen.back());
	press(KEY_BACKSPACE, KEY_LEFT_CONTROL);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON), WEAPON_NO_WEAPON);
	EXPECT_EQ(hud_mode, HUD_MODE_NAVIGATION);
	// No weapon is selected already, so this checks that the key still switches the HUD when the
	// selection itself does not change.
	hud_mode = HUD_MODE_WEAPON;
	press(KEY_BACKSPACE, KEY_LEFT_CONTROL);
	EXPECT_EQ(hud_mode, HUD_MODE_NAVIGATION);
}

TEST_F(AvionicsTest, FireHoldsAGunUntilReleaseAndCountsEachPressOfAnyOtherWeapon)
{
	fly();
	int gun = WEAPON_NO_WEAPON, missile = WEAPON_NO_WEAPON;
	// Cycles until one weapon of each kind has turned up, with ten presses as the limit. A rate of
	// fire other than zero marks a gun; a weapon with a rate of zero goes into missile.
	for (int i = 0; i < 10 && (gun == WEAPON_NO_WEAPON || missile == WEAPON_NO_WEAPON); i++)
	{
		press(KEY_BACKSPACE);
		const int weapon = get_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON);
		(weapon_database[weapon].rate_of_fire != 0.0f ? gun : missile) = weapon;
	}
	ASSERT_NE(gun, WEAPON_NO_WEAPON);
	ASSERT_NE(missile, WEAPON_NO_WEAPON);

	select_gunship_weapon(gun);
	queue_key_event(KEY_SPACE, KEY_STATE_DOWN);
	process_events();
	EXPECT_EQ(fire_held, 1);
	EXPECT_EQ(get_avionics_access_functions().get_fire_held(), 1);
	queue_key_event(KEY_SPACE, KEY_STATE_UP);
	process_events();
	EXPECT_EQ(fire_held, 0);
	// A gun works through the held flag alone. If the press had also left a request behind, the
	// count of 2 expected below would come out wrong.
	EXPECT_EQ(pending_fire_requests, 0);

	select_gunship_weapon(missile);
	press(KEY_SPACE);
	queue_joystick_button_event(0, 0, KEY_STATE_DOWN);
	queue_joystick_button_event(0, 0, KEY_STATE_UP);
	process_events();
	EXPECT_EQ(fire_held, 0);
	// One request comes from the space bar and one from joystick button 0. The releases add
	// nothing.
	EXPECT_EQ(pending_fire_requests, 2);
}

TEST_F(AvionicsTest, CountermeasureKeysLaunchChaffAndFlaresAndControlCTogglesTheCoPilot)
{
	fly();
	// Counts the gunship's launched weapons of one type; the comparison adds 1 for a match and 0
	// otherwise.
	auto launched = [&](int weapon_type) {
		int n = 0;
		for (entity *w = get_local_entity_first_child(gunship, LIST_TYPE_LAUNCHED_WEAPON); w; w = get_local_entity_child_succ(w, LIST_TYPE_LAUNCHED_WEAPON))
			n += get_local_entity_int_value(w, INT_TYPE_ENTITY_SUB_TYPE) == weapon_type;
		return n;
	};
	press(KEY_C);
	EXPECT_EQ(launched(WEAPON_CHAFF), 1);
	press(KEY_F);
	EXPECT_EQ(launched(WEAPON_FLARE), 1);
	EXPECT_EQ(launched(WEAPON_CHAFF), 1);
	const int option = global_options.automatic_mode;
	press(KEY_C, KEY_LEFT_CONTROL);
	EXPECT_EQ(global_options.automatic_mode, !option);
	// Ctrl+C must not also be taken as a plain C, so the chaff count stays at 1.
	EXPECT_EQ(launched(WEAPON_CHAFF), 1);
	press(KEY_C, KEY_LEFT_CONTROL);
	EXPECT_EQ(global_options.automatic_mode, option);
	const int large = global_options.large_hud, rotors = global_options.cockpit_rotors;
	// With Alt held, K switches the HUD size where alone it would change the colour.
	press(KEY_K, KEY_LEFT_ALT);
	press(KEY_R, KEY_LEFT_ALT);
	EXPECT_EQ(global_options.large_hud, !large);
	EXPECT_EQ(global_options.cockpit_rotors, !rotors);
}

TEST_F(AvionicsTest, TheFireExtinguisherPutsOutBothEngineFiresOnceUntilTheFlightModelRepairsIt)
{
	fly();
	// The global pointer refers to this record, so it is static. It is cleared on the next line in
	// case the test is repeated in the same process, and the pointer is reset at the end.
	static dynamics_record record;
	record = {};
	current_flight_dynamics = &record;
	const int fires = DYNAMICS_DAMAGE_LEFT_ENGINE_FIRE | DYNAMICS_DAMAGE_RIGHT_ENGINE_FIRE;
	record.damage = fires | DYNAMICS_DAMAGE_LEFT_ENGINE;
	press(KEY_F, KEY_LEFT_CONTROL);
	// Both fire bits go, the engine damage stays, and the extinguisher's own damage bit is set to
	// mark it as spent.
	EXPECT_EQ(record.damage, DYNAMICS_DAMAGE_LEFT_ENGINE | DYNAMICS_DAMAGE_FIRE_EXTINGUISHER);
	// A new fire after the extinguisher has been used: the second press has to leave it burning.
	record.damage |= DYNAMICS_DAMAGE_RIGHT_ENGINE_FIRE;
	press(KEY_F, KEY_LEFT_CONTROL);
	EXPECT_NE(record.damage & DYNAMICS_DAMAGE_RIGHT_ENGINE_FIRE, 0);
	// Repairing the extinguisher's bit also clears fire_extinguisher_used, and that is what lets
	// the third press work.
	repair_dynamics_damage(DYNAMICS_DAMAGE_FIRE_EXTINGUISHER);
	EXPECT_EQ(fire_extinguisher_used, 0);
	press(KEY_F, KEY_LEFT_CONTROL);
	EXPECT_EQ(record.damage & fires, 0);
	EXPECT_NE(record.damage & DYNAMICS_DAMAGE_FIRE_EXTINGUISHER, 0);
	current_flight_dynamics = nullptr;
}

TEST_F(AvionicsTest, WaypointKeysMoveTheGroupOnItsPrimaryTaskRoundTheRoute)
{
	entity *task = create_test_task(0, {{2000.0f, 30.0f, 2000.0f}, {3000.0f, 30.0f, 2000.0f}, {4000.0f, 30.0f, 2000.0f}});
	// The keys follow the route of the group's primary task, so the task has to be on the group's
	// stack before they are pressed.
	insert_local_entity_into_parents_child_list(task, LIST_TYPE_TASK_STACK, group, nullptr);
	entity *wingman = create_local_entity(ENTITY_TYPE_HELICOPTER, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, AIRCRAFT_AH64D_FALXON_LONGBOW,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, 1, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 2100.0, 30.0, 1000.0, ENTITY_ATTR_PARENT, LIST_TYPE_MEMBER, group,
		ENTITY_ATTR_END);
	std::vector<entity *> route;
	for (entity *w = get_local_entity_first_child(task, LIST_TYPE_WAYPOINT); w; w = get_local_entity_child_succ(w, LIST_TYPE_WAYPOINT))
		route.push_back(w);
	// another task's route: a member on it is left alone
	entity *other = create_test_task(0, {{500.0f, 30.0f, 500.0f}});
	entity *other_waypoint = get_local_entity_first_child(other, LIST_TYPE_WAYPOINT);
	insert_local_entity_into_parents_child_list(wingman, LIST_TYPE_CURRENT_WAYPOINT, other_waypoint, nullptr);
	insert_local_entity_into_parents_child_list(gunship, LIST_TYPE_CURRENT_WAYPOINT, route[0], nullptr);
	fly();
	auto current = [](entity *en) { return get_local_entity_parent(en, LIST_TYPE_CURRENT_WAYPOINT); };
	ASSERT_EQ(current(gunship), route[0]);
	press(KEY_W);
	EXPECT_EQ(current(gunship), route[1]);
	// From route[1] the first press leads to route[2] and the second wraps to route[0].
	press(KEY_W);
	press(KEY_W);
	EXPECT_EQ(current(gunship), route[0]);   // round from the last to the first
	press(KEY_W, KEY_LEFT_SHIFT);
	EXPECT_EQ(current(gunship), route[2]);
	EXPECT_EQ(current(wingman), other_waypoint);

	// a client only asks the server
	set_comms_model(COMMS_MODEL_CLIENT);
	// On a client the key must leave the waypoint as it is, so the gunship stays on route[2].
	press(KEY_W);
	EXPECT_EQ(current(gunship), route[2]);
	// Put back here because this fixture's TearDown does not set the comms model.
	set_comms_model(COMMS_MODEL_SERVER);
}

// ---- the target list ----

TEST_F(AvionicsTest, AGroundRadarSweepTakesATankInRangeAndTheListDropsItPastTheListRange)
{
	fly();
	// Each tank tests one condition. The first is in range and ahead, the second lies 500 m past
	// the radar's range of 2000 m, and the third is in range but behind, outside the 45 degrees
	// the arc allows on each side.
	entity *tank = create_tank(0.0f, 1500.0f);
	entity *far_tank = create_tank(0.0f, 2500.0f);
	entity *behind = create_tank(0.0f, -1200.0f);
	set_ground_radar(2000.0f, pi * 0.5f);
	target_acquisition_system = TARGET_ACQUISITION_SYSTEM_GROUND_RADAR;
	// Forty steps of 0.1 s at pi radians a second move the beam about 12.6 radians, roughly eight
	// passes over an arc of 1.57.
	set_delta_time(0.1f);
	// both beam directions, so both parities are seen
	for (int i = 0; i < 40; i++)
		update_ground_radar();
	EXPECT_TRUE(on_list(tank));
	EXPECT_FALSE(on_list(far_tank));
	EXPECT_FALSE(on_list(behind));
	EXPECT_EQ(target(), tank);
	EXPECT_EQ(get_local_entity_int_value(tank, INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR), 1);
	EXPECT_GT(identify_countdown, 0.0f);

	// past the list range: first it stops being the target, then it leaves the list
	vec3d p;
	get_local_entity_vec3d(tank, VEC3D_TYPE_POSITION, &p);
	// The tank is lifted instead of driven off, so its place on the map stays the same while its
	// distance grows past 36 km.
	p.y += 36000.0f;
	set_local_entity_vec3d(tank, VEC3D_TYPE_POSITION, &p);
	// Two updates are needed. The first takes the target away but leaves the tank listed, and the
	// second removes it from the list.
	update_avionics();
	EXPECT_EQ(target(), nullptr);
	EXPECT_TRUE(on_list(tank));
	update_avionics();
	EXPECT_FALSE(on_list(tank));
}

TEST_F(AvionicsTest, ARadarContactIsSeenOnlyWhenTheBeamMovesTheWayOfItsParity)
{
	fly();
	entity *tank = create_tank(0.0f, 1000.0f);
	set_ground_radar(2000.0f, pi * 0.5f);
	set_delta_time(0.2f);
	// An entity with an odd index is picked up while the beam moves in the negative direction, one
	// with an even index while it moves in the positive.
	const float seen_direction = (get_local_entity_index(tank) & 1) ? -1.0f : 1.0f;
	// The wrong direction is tried first, because a tank already listed by the right one would
	// make the second check meaningless.
	for (float direction : {-seen_direction, seen_direction})
	{
		// one pass of the beam across the nose, where the tank is
		ground_radar.sweep_direction = direction;
		// The beam starts 0.3 radians before the nose and moves pi x 0.2, about 0.63, so it ends
		// 0.33 past it. It crosses bearing 0 without reaching the arc limit of 0.785.
		ground_radar.sweep_offset = -0.3f * direction;
		update_ground_radar();
		EXPECT_EQ(on_list(tank), direction == seen_direction) << direction;
	}
}

TEST_F(AvionicsTest, ASingleSweepStopsAtTheArcLimitAndOnlyKeepsItsLock)
{
	fly();
	set_ground_radar(2000.0f, 1.0f);
	ground_radar.sweep_mode = RADAR_SWEEP_MODE_SINGLE_ACTIVE;
	// An arc of 1.0 has its limit at 0.5. A step of 0.1 s would carry the beam from 0.4 to about
	// 0.714, so it is held at 0.5 and the sweep goes inactive.
	ground_radar.sweep_offset = 0.4f;
	set_delta_time(0.1f);
	float low, high;
	update_radar_sweep(&ground_radar, &low, &high);
	EXPECT_FLOAT_EQ(ground_radar.sweep_offset, 0.5f);
	EXPECT_EQ(ground_radar.sweep_mode, RADAR_SWEEP_MODE_SINGLE_INACTIVE);
	EXPECT_FLOAT_EQ(high, 0.5f);
	// With the sweep inactive the beam stays put, yet the update still passes the radar's lock on
	// to gunship_target_locked.
	ground_radar.target_locked = 1;
	update_ground_radar();
	EXPECT_FLOAT_EQ(ground_radar.sweep_offset, 0.5f);
	EXPECT_EQ(gunship_target_locked, 1);
	activate_ground_radar();
	EXPECT_EQ(ground_radar.sweep_mode, RADAR_SWEEP_MODE_SINGLE_ACTIVE);

	// a continuous sweep is reflected at the limit and turns round
	ground_radar.sweep_mode = RADAR_SWEEP_MODE_CONTINUOUS;
	ground_radar.sweep_offset = 0.4f;
	ground_radar.sweep_direction = 1.0f;
	update_radar_sweep(&ground_radar, &low, &high);
	// The beam would reach 0.714, which is 0.214 past the limit, so it is turned back by that much
	// to about 0.286. The swept interval still reaches up to 0.5, so contacts at the edge are not
	// missed.
	EXPECT_NEAR(ground_radar.sweep_offset, 0.5f - (0.4f + pi * 0.1f - 0.5f), 1e-5f);
	EXPECT_FLOAT_EQ(ground_radar.sweep_direction, -1.0f);
	EXPECT_FLOAT_EQ(high, 0.5f);
	EXPECT_LT(low, 0.4f);

	// When low is greater than high the interval runs through the back at plus and minus pi. From
	// 2.9 to -2.9, both 3.0 and -3.0 are inside and 0.0 is outside.
	struct { float b, low, high; int in; } bearings[] = {{0.0f, -0.5f, 0.5f, 1}, {0.6f, -0.5f, 0.5f, 0}, {3.0f, 2.9f, -2.9f, 1}, {-3.0f, 2.9f, -2.9f, 1},
		{0.0f, 2.9f, -2.9f, 0}};
	for (const auto &c : bearings)
		EXPECT_EQ(check_bearing_in_sweep(c.b, c.low, c.high), c.in) << c.b;
}

TEST_F(AvionicsTest, CoPilotIdentificationRunsOnlyWhileTheEoSensorIsOnTheTarget)
{
	fly();
	entity *tank = create_tank(0.0f, 1000.0f);
	add_to_gunship_target_list(tank);
	// The identification delay is drawn at random, so the seed is fixed to make the test
	// repeatable. The two assertions below give the range it has to fall in.
	set_random_seed(7);
	set_gunship_target(tank);
	ASSERT_GT(identify_countdown, 0.65f);
	ASSERT_LT(identify_countdown, 1.65f);
	char buffer[64];
	EXPECT_STREQ(get_target_identification_text(tank, buffer, sizeof buffer, 1), "CP/G IDENTIFYING...");
	EXPECT_STREQ(get_target_identification_text(tank, buffer, sizeof buffer, 0), "CP/G ID...");
	set_delta_time(0.5f);
	// With the sensor off the target, the countdown has to hold its value however many updates
	// pass.
	eo.on_target = 0;
	update_gunship_targets();
	const float waiting = identify_countdown;
	update_gunship_targets();
	EXPECT_FLOAT_EQ(identify_countdown, waiting);
	eo.on_target = 1;
	// Four updates of 0.5 s make 2 s, more than the longest delay of 1.65 s. The countdown has to
	// stop at exactly zero and not run negative.
	for (int i = 0; i < 4; i++)
		update_gunship_targets();
	EXPECT_EQ(identify_countdown, 0.0f);
	EXPECT_EQ(get_local_entity_int_value(tank, INT_TYPE_CPG_IDENTIFIED), 1);
	EXPECT_STREQ(get_target_identification_text(tank, buffer, sizeof buffer, 1), get_local_entity_string(tank, STRING_TYPE_LONG_DISPLAY_NAME));
	// once identified, choosing it again starts no countdown
	set_gunship_target(nullptr);
	set_gunship_target(tank);
	EXPECT_EQ(identify_countdown, 0.0f);

	global_options.cpg_assist_type = CPG_ASSIST_TYPE_NONE;
	// Without assistance the result is a null pointer, not an empty text, so a caller has to check
	// it before printing.
	EXPECT_EQ(get_target_identification_text(tank, buffer, sizeof buffer, 1), nullptr);
	global_options.cpg_assist_type = CPG_ASSIST_TYPE_EASY;
	EXPECT_STREQ(get_target_identification_text(nullptr, buffer, sizeof buffer, 1), "NO TARGET");
	// rfind with position 0 looks for the prefix at the very start, so a result of 0 means the
	// text begins with it.
	EXPECT_EQ(std::string(get_target_identification_text(tank, buffer, sizeof buffer, 0)).rfind("E/", 0), 0u);
	global_options.cpg_assist_type = 7;
	EXPECT_THROW(get_target_identification_text(tank, buffer, sizeof buffer, 1), fatal_error_exception);
}

TEST_F(AvionicsTest, AnExchangedListTakesOnlyLiveEntitiesInTheSendersRangeAndCountsTheRest)
{
	fly();
	entity *sender = create_local_entity(ENTITY_TYPE_HELICOPTER, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, AIRCRAFT_AH64D_FALXON_LONGBOW,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, 1, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 3000.0, 30.0, 1500.0, ENTITY_ATTR_END);
	// This tank stands about 1.6 km from the sender, well inside the range.
	entity *near_tank = create_tank(500.0f, 500.0f);
	entity *dead_tank = create_tank(600.0f, 500.0f);
	set_local_entity_int_value(dead_tank, INT_TYPE_ALIVE, 0);
	entity *far_tank = create_tank(700.0f, 500.0f);
	vec3d p;
	get_local_entity_vec3d(far_tank, VEC3D_TYPE_POSITION, &p);
	// Height alone puts this tank out of range; on the map it is as close as the others.
	p.y = 40000.0f;
	set_local_entity_vec3d(far_tank, VEC3D_TYPE_POSITION, &p);
	const struct
	{
		// The index as it would arrive from the sender, the entity it should add (null for none),
		// and how much the dropped count should rise. A duplicate is neither added nor counted,
		// while the gunship itself, dead or distant entities and indices that lead to no entity
		// are counted.
		int index;
		entity *added;
		int dropped;
	} cases[] = {
		{get_local_entity_index(near_tank), near_tank, 0},
		{get_local_entity_index(near_tank), nullptr, 0},   // already on the list
		{get_local_entity_index(dead_tank), nullptr, 1},
		{get_local_entity_index(far_tank), nullptr, 1},
		{get_local_entity_index(gunship), nullptr, 1},
		{-1, nullptr, 1},
		{1 << 30, nullptr, 1},
		{8191, nullptr, 1},   // no entity there
	};
	for (const auto &c : cases)
	{
		// The drop counter and the list both carry over from one case to the next, so each case is
		// judged by the difference.
		const int dropped = dropped_exchanged_gunship_targets;
		const int count = get_local_entity_child_count(gunship, LIST_TYPE_GUNSHIP_TARGET);
		add_gunship_target_by_index(sender, c.index);
		EXPECT_EQ(dropped_exchanged_gunship_targets - dropped, c.dropped) << c.index;
		EXPECT_EQ(get_local_entity_child_count(gunship, LIST_TYPE_GUNSHIP_TARGET) - count, c.added ? 1 : 0) << c.index;
		if (c.added)
		{
			EXPECT_TRUE(on_list(c.added));
		}
	}

	// what this gunship offers: mobiles of its list near the requester, in list order
	entity *second = create_tank(800.0f, 500.0f);
	add_to_gunship_target_list(second);
	EXPECT_EQ(count_gunship_targets_near(sender), 2);
	// The tank added last comes first, so position 0 is second and position 1 is near_tank.
	EXPECT_EQ(get_gunship_target_near(sender, 0), get_local_entity_index(second));
	EXPECT_EQ(get_gunship_target_near(sender, 1), get_local_entity_index(near_tank));
	// Valid positions run from 0 to the count less one. With two targets, position 2 is a fatal
	// error, so a caller has to ask for the count first.
	EXPECT_THROW(get_gunship_target_near(sender, 2), fatal_error_exception);

	// a sender or requester that is no entity here
	entity *nobody = get_local_entity_safe_ptr(8190);
	ASSERT_EQ(get_local_entity_type(nobody), ENTITY_TYPE_UNKNOWN);
	entity *third = create_tank(900.0f, 500.0f);
	const int dropped = dropped_exchanged_gunship_targets;
	add_gunship_target_by_index(nobody, get_local_entity_index(third));
	add_gunship_target_by_index(nullptr, get_local_entity_index(third));
	EXPECT_EQ(dropped_exchanged_gunship_targets - dropped, 2);
	EXPECT_FALSE(on_list(third));
	EXPECT_EQ(count_gunship_targets_near(nobody), 0);
}

// ---- the weapon lock ----

TEST_F(AvionicsTest, TheWeaponLockJudgesSystemWeaponTargetAndRange)
{
	fly();
	entity *tank = create_tank(0.0f, 1000.0f);
	add_to_gunship_target_list(tank);
	// The checks build up one condition at a time: first no acquisition system, then a system but
	// no weapon, then a weapon but no target.
	update_weapon_lock_type(TARGET_ACQUISITION_SYSTEM_OFF);
	EXPECT_EQ(weapon_lock_type, WEAPON_LOCK_NO_ACQUIRE);
	update_weapon_lock_type(TARGET_ACQUISITION_SYSTEM_FLIR);
	EXPECT_EQ(weapon_lock_type, WEAPON_LOCK_NO_WEAPON);
	int gun = WEAPON_NO_WEAPON;
	for (int i = 0; i < 10 && gun == WEAPON_NO_WEAPON; i++)
	{
		press(KEY_BACKSPACE);
		const int weapon = get_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON);
		// Guided and boresight weapons are passed over, so the results below depend on target,
		// range and line of sight.
		if (weapon_database[weapon].rate_of_fire != 0.0f && weapon_database[weapon].guidance_type == 0 && !weapon_database[weapon].boresight_weapon)
			gun = weapon;
	}
	ASSERT_NE(gun, WEAPON_NO_WEAPON);
	update_weapon_lock_type(TARGET_ACQUISITION_SYSTEM_FLIR);
	EXPECT_EQ(weapon_lock_type, WEAPON_LOCK_NO_TARGET);
	set_gunship_target(tank);
	update_weapon_lock_type(TARGET_ACQUISITION_SYSTEM_GROUND_RADAR);
	EXPECT_EQ(weapon_lock_type, get_local_entity_int_value(tank, INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR) ? WEAPON_LOCK_VALID : WEAPON_LOCK_NO_LOS);
	set_local_entity_int_value(tank, INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR, 0);
	update_weapon_lock_type(TARGET_ACQUISITION_SYSTEM_GROUND_RADAR);
	const float max_range = weapon_database[gun].max_range;
	// Range is judged ahead of line of sight. With the flag cleared, a tank beyond the gun's reach
	// still gives the range result, and one within reach gives no line of sight.
	EXPECT_EQ(weapon_lock_type, 1000.0f > max_range ? WEAPON_LOCK_MAX_RANGE : WEAPON_LOCK_NO_LOS);
	update_weapon_lock_type(TARGET_ACQUISITION_SYSTEM_FLIR);
	// The radar's line-of-sight flag is still 0 here, but it does not count for the FLIR, so the
	// lock can be valid again.
	EXPECT_EQ(weapon_lock_type, 1000.0f > max_range ? WEAPON_LOCK_MAX_RANGE : 1000.0f < weapon_database[gun].min_range ? WEAPON_LOCK_MIN_RANGE : WEAPON_LOCK_VALID);
}

// ---- the sensors: they see the shapes of the demo installation's objects ----

std::unique_ptr<demo_objects> objects;

// The demo objects are loaded once for the whole suite and released after its last test, while the
// avionics world is still built anew for each test.
struct AvionicsOverDemoObjects : AvionicsTest
{
	static void SetUpTestSuite() { objects = std::make_unique<demo_objects>(); }
	static void TearDownTestSuite() { objects.reset(); }
	void SetUp() override
	{
		// A fatal failure here makes googletest skip the test body, so the sensors are not tried
		// without shapes to see.
		ASSERT_TRUE(objects && objects->ready);
		AvionicsTest::SetUp();
	}
};

// ---- the EO sensor ----

TEST_F(AvionicsOverDemoObjects, TheEoSensorLocksOnAVisibleTargetAndFollowsIt)
{
	fly();
	entity *tank = create_tank(0.0f, 1000.0f);
	add_to_gunship_target_list(tank);
	set_eo(TARGET_ACQUISITION_SYSTEM_FLIR);
	// Choosing a target this way also locks the sensor on it.
	select_next_eo_target();
	EXPECT_EQ(target(), tank);
	EXPECT_EQ(eo.target_locked, 1);
	update_eo_target();
	EXPECT_EQ(eo.on_target, 1);
	EXPECT_EQ(gunship_target_locked, 1);
	EXPECT_NEAR(eo.heading_offset, 0.0f, 1e-3f);
	// The gunship flies 30 m above the tank's ground, so the sensor has to look down.
	EXPECT_LT(eo.pitch_offset, 0.0f);
	// the tank drives off to the side: the locked sensor turns after it
	vec3d p;
	get_local_entity_vec3d(tank, VEC3D_TYPE_POSITION, &p);
	p.x += 500.0f;
	set_local_entity_vec3d(tank, VEC3D_TYPE_POSITION, &p);
	update_eo_target();
	EXPECT_EQ(target(), tank);
	// 500 m across and 1000 m ahead give about 0.464 radians, well inside the heading limit of
	// 2.09.
	EXPECT_NEAR(eo.heading_offset, std::atan2(500.0f, 1000.0f), 1e-2f);
	// past the heading limit the sensor stops there and the lock breaks
	eo.max_heading_offset = 0.2f;
	update_eo_target();
	EXPECT_FLOAT_EQ(eo.heading_offset, 0.2f);
	EXPECT_EQ(eo.target_locked, 0);
	// a single visible target stepped from itself gives none
	set_gunship_target(tank);
	// The limit is widened again so that the tank can be seen. Otherwise the empty result below
	// would come from the limit and not from stepping past a lone target.
	eo.max_heading_offset = 2.0f;
	select_next_eo_target();
	EXPECT_EQ(target(), nullptr);
	EXPECT_EQ(eo.target_locked, 0);
}

TEST_F(AvionicsOverDemoObjects, TheEoPictureIsLostAtNightExceptForTheFlir)
{
	fly();
	entity *session = create_bag(BAG_SESSION);
	// The day segment is read from this global, and the test sets 3 for night. It is cleared at
	// the end so that no later test finds a session that is gone.
	session_entity = session;
	set_local_entity_int_value(session, INT_TYPE_DAY_SEGMENT_TYPE, 3);
	entity *tank = create_tank(0.0f, 1000.0f);
	add_to_gunship_target_list(tank);
	set_eo(TARGET_ACQUISITION_SYSTEM_DTV);
	update_eo_low_light();
	EXPECT_EQ(eo.low_light, 1);
	select_next_eo_target();
	EXPECT_EQ(target(), nullptr);
	update_eo_target();
	EXPECT_EQ(target(), nullptr);
	// The sensor would not pick the tank in this light, so it is made the target by hand to see
	// the text shown for it.
	set_gunship_target(tank);
	char buffer[64];
	EXPECT_STREQ(get_target_identification_text(tank, buffer, sizeof buffer, 1), "LOW LIGHT");
	set_eo(TARGET_ACQUISITION_SYSTEM_FLIR);
	// set_eo has levelled the sensor, so it is tilted down by atan(30 / 1000), about 0.03 radians,
	// to have the tank in its line.
	eo.pitch_offset = -std::atan2(home.y, 1000.0f);   // looking at the tank
	update_eo_target();
	EXPECT_EQ(eo.low_light, 0);
	EXPECT_EQ(target(), tank);
	// There is no sensor numbered 9, and the update raises a fatal error for it.
	eo.eo_sensor = 9;
	EXPECT_THROW(update_eo_low_light(), fatal_error_exception);
	session_entity = nullptr;
}

TEST_F(AvionicsTest, TheSlavedEoSensorTurnsAtFortyFiveDegreesASecondAndIdentifiesOnceOnTarget)
{
	fly();
	entity *tank = create_tank(600.0f, 1000.0f);   // about 31 degrees right
	add_to_gunship_target_list(tank);
	set_eo(TARGET_ACQUISITION_SYSTEM_FLIR);
	// set_eo has just made the FLIR the acquisition system. The radar takes over here, so the EO
	// sensor follows its target instead of choosing one.
	target_acquisition_system = TARGET_ACQUISITION_SYSTEM_GROUND_RADAR;
	set_gunship_target(tank);
	// No radar sweep runs in this test, so the clear line of sight is set by hand.
	set_local_entity_int_value(tank, INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR, 1);
	const float countdown = identify_countdown;
	set_delta_time(0.1f);
	slave_eo_to_target();
	// 45 degrees are 0.785 radians, so a step of 0.1 s turns the sensor by 0.0785.
	EXPECT_NEAR(eo.heading_offset, 0.7853982f * 0.1f, 1e-5f);
	EXPECT_EQ(eo.on_target, 0);
	update_gunship_targets();
	EXPECT_FLOAT_EQ(identify_countdown, countdown);
	// The tank lies at 0.54 radians, about seven steps in all. The spare steps show that the
	// sensor stops on the target and does not swing past it.
	for (int i = 0; i < 10; i++)
		slave_eo_to_target();
	EXPECT_NEAR(eo.heading_offset, std::atan2(600.0f, 1000.0f), 1e-2f);
	EXPECT_EQ(eo.on_target, 1);
	update_gunship_targets();
	EXPECT_LT(identify_countdown, countdown);
	// without a target it returns straight ahead
	set_gunship_target(nullptr);
	// The way back from 0.54 radians also takes about seven steps, after which the sensor has to
	// rest at exactly zero.
	for (int i = 0; i < 10; i++)
		slave_eo_to_target();
	EXPECT_FLOAT_EQ(eo.heading_offset, 0.0f);
	EXPECT_EQ(eo.on_target, 0);
}

// ---- the helmet sight ----

struct helmet_views
{
	int pushes = 0, pops = 0, pointed = 0;
	viewpoint head;
};

helmet_views helmet;

// The heading is worked out from the x and z of the attitude's third row, the forward direction,
// so it agrees with whichever function turned the head last. The pitch is given as 0.
void test_head(viewpoint *vp, float *heading, float *pitch)
{
	*vp = helmet.head;
	*heading = std::atan2(helmet.head.attitude[2][0], helmet.head.attitude[2][2]);
	*pitch = 0.0f;
}

void test_set_head(const viewpoint *vp, float, float)
{
	// The two angles are ignored, because test_head takes the heading from the stored attitude.
	helmet.head = *vp;
}

void test_point_head(entity *target)
{
	helmet.pointed++;
	vec3d p;
	get_local_entity_vec3d(target, VEC3D_TYPE_POSITION, &p);
	// The heading is measured from z towards x. For a tank 400 m across and 1000 m ahead it is
	// about 0.38 radians. The head only turns sideways and does not tilt.
	const float heading = std::atan2(p.x - helmet.head.position.x, p.z - helmet.head.position.z);
	get_3d_transformation_matrix(helmet.head.attitude, heading, 0.0f, 0.0f);
}

int test_closest_mode(float, float)
{
	return 3;
}

int test_view_mode = 32;

int get_test_view_mode(void)
{
	return test_view_mode;
}

int set_test_view_mode(int mode)
{
	test_view_mode = mode;
	// Returns 1 to report that the mode was taken.
	return 1;
}

void test_push(void)
{
	helmet.pushes++;
}

void test_pop(void)
{
	helmet.pops++;
}

TEST_F(AvionicsOverDemoObjects, TheHelmetSightTakesTheEntityNearestItsLineAndPushesTheNumpadKeysOnce)
{
	helmet = {};
	helmet.head.position = home;
	get_3d_transformation_matrix(helmet.head.attitude, 0.0f, 0.0f, 0.0f);
	// Static, because its address is registered on the next line and stays so until TearDown
	// clears it.
	static const helmet_sight_view_functions views = {test_head, test_set_head, test_point_head, test_closest_mode, test_push, test_pop};
	set_helmet_sight_view_functions(&views);
	fly();
	initialise_falxon_helmet_sight();
	// The first tank is about 22 degrees off the line of sight and the second about 2.4. The last
	// one, at about 2.2 degrees, is nearer the line than either, so the sight has to leave it out
	// for its distance of 2552 m.
	entity *off_line = create_tank(400.0f, 1000.0f);
	entity *on_line = create_tank(50.0f, 1200.0f);
	entity *behind = create_tank(0.0f, -1200.0f);
	entity *too_far = create_tank(-100.0f, 2550.0f);
	activate_helmet_sight();
	// Activating twice has to push the numpad keys once, or the single deactivation below would
	// leave a set behind.
	activate_helmet_sight();
	EXPECT_EQ(helmet.pushes, 1);
	update_helmet_sight();
	EXPECT_EQ(target(), on_line);
	EXPECT_TRUE(on_list(on_line));
	EXPECT_FALSE(on_list(off_line));
	EXPECT_FALSE(on_list(behind));
	EXPECT_FALSE(on_list(too_far));

	// the next target: the other one the head can be turned to see; from the virtual
	// cockpit the view becomes its padlock view
	add_to_gunship_target_list(off_line);
	static const player_view_functions player_views = {get_test_view_mode, set_test_view_mode, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
	set_player_view_functions(&player_views);
	test_view_mode = 32;
	select_next_helmet_sight_target();
	// Cleared at once, because TearDown does not reset the player view functions.
	set_player_view_functions(nullptr);
	EXPECT_EQ(target(), off_line);
	EXPECT_EQ(helmet_sight.target_locked, 1);
	EXPECT_GE(helmet.pointed, 1);
	EXPECT_EQ(test_view_mode, 33);
	// a locked target keeps priority over one nearer the line of sight
	test_point_head(off_line);
	update_helmet_sight();
	EXPECT_EQ(target(), off_line);

	deactivate_helmet_sight();
	EXPECT_EQ(helmet.pops, 1);
	EXPECT_EQ(helmet_sight.target_locked, 0);

	// at night without night vision nothing is found and the target goes
	entity *session = create_bag(BAG_SESSION);
	session_entity = session;
	set_local_entity_int_value(session, INT_TYPE_DAY_SEGMENT_TYPE, 3);
	// The sight is no longer locked and night vision is off, so this update finds nothing and also
	// takes away the target it had.
	update_helmet_sight();
	EXPECT_EQ(target(), nullptr);
	night_vision = 1;
	// The head is turned to face north again, where on_line is nearest the line of sight.
	get_3d_transformation_matrix(helmet.head.attitude, 0.0f, 0.0f, 0.0f);
	update_helmet_sight();
	EXPECT_EQ(target(), on_line);
	session_entity = nullptr;
}

// ---- damage ----

TEST_F(AvionicsTest, DamageReachesTheLayerOfTheGunshipTypeFlyingOnThePlayersOwnMachine)
{
	for (int type : {GUNSHIP_TYPE_FALXON, GUNSHIP_TYPE_DRASK})
	{
		for (layer_record &r : records)
			r = {};
		global_options.gunship_type = type;
		gunship = create_gunship(get_gunship_type_sub_type(type));
		fly();
		get_avionics_access_functions().damage_gunship_avionics(gunship, 1);
		get_avionics_access_functions().show_gunship_dynamics_damage(0x2);
		get_avionics_access_functions().repair_gunship_avionics(gunship);
		get_avionics_access_functions().partially_repair_gunship_avionics(gunship);
		EXPECT_EQ(records[type].damage_levels, std::vector<int>{1}) << type;
		EXPECT_EQ(records[type].dynamics_damage, std::vector<int>{0x2});
		EXPECT_EQ(records[type].repairs, 1);
		EXPECT_EQ(records[type].partial_repairs, 1);
		// With types 0 and 1, 1 - type is the other layer, which must have heard nothing.
		EXPECT_TRUE(records[1 - type].damage_levels.empty());

		// another player's gunship: nothing here; a helicopter without a player: nothing at all
		entity *other = create_local_entity(ENTITY_TYPE_HELICOPTER, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, AIRCRAFT_AH64D_FALXON_LONGBOW,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, 1, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 500.0, 30.0, 500.0, ENTITY_ATTR_END);
		get_avionics_access_functions().damage_gunship_avionics(other, 2);
		// The helicopter had no player in the first call and has player 2 in the next ones. The
		// recorder's counts have to stay at 1 in both cases.
		set_local_entity_int_value(other, INT_TYPE_PLAYER, 2);
		get_avionics_access_functions().damage_gunship_avionics(other, 2);
		get_avionics_access_functions().repair_gunship_avionics(other);
		EXPECT_EQ(records[type].damage_levels.size(), 1u);
		EXPECT_EQ(records[type].repairs, 1);
		// the comms receive reaches the local gunship's avionics
		entity_comms_game.damage_gunship_avionics(0);
		// The new level 0 comes after the earlier 1, so the vector shows the order as well as the
		// arrival.
		EXPECT_EQ(records[type].damage_levels, (std::vector<int>{1, 0}));
		// Ends the flight inside the loop, so the next type starts with a fresh set-up.
		set_gunship_entity(nullptr);
	}
	// Type 2 has no layer to pass damage to, so the call simply has to return, and the comms check
	// answers 0.
	global_options.gunship_type = 2;
	gunship = create_gunship(get_gunship_type_sub_type(2));
	fly();
	get_avionics_access_functions().damage_gunship_avionics(gunship, 1);
	EXPECT_EQ(get_avionics_access_functions().check_gunship_comms_working(), 0);
}

TEST_F(AvionicsTest, TheDamageWordSurvivesBetweenFlightsAndARepairIsStoredAtOnce)
{
	fly();
	// One bit that stops the comms and one, 0x800000, that the reload further down clears.
	falxon_avionics_damage = FALXON_AVIONICS_DAMAGE_COMMS | 0x800000;
	EXPECT_EQ(get_avionics_access_functions().check_gunship_comms_working(), 0);
	set_gunship_entity(nullptr);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_HELICOPTER_DAMAGE_FLAGS), (int)(FALXON_AVIONICS_DAMAGE_COMMS | 0x800000));
	// Zeroed between the flights, so the value found after the next fly can only have come from
	// the flags stored in the gunship entity.
	falxon_avionics_damage = 0;
	fly();
	EXPECT_EQ(falxon_avionics_damage, (std::uint32_t)(FALXON_AVIONICS_DAMAGE_COMMS | 0x800000));

	// a reload clears the weapon stations' bits; a repair goes into the gunship at once
	get_avionics_access_functions().notify_gunship_weapons_reloaded(gunship);
	EXPECT_EQ(falxon_avionics_damage, (std::uint32_t)FALXON_AVIONICS_DAMAGE_COMMS);
	EXPECT_EQ(records[0].reloads, 1);
	// Clearing the word does not change the entity by itself; the repair call has to write it
	// there without waiting for the flight to end.
	falxon_avionics_damage = 0;
	get_avionics_access_functions().repair_gunship_avionics(gunship);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_HELICOPTER_DAMAGE_FLAGS), 0);
	EXPECT_EQ(get_avionics_access_functions().check_gunship_comms_working(), 1);
}
}
