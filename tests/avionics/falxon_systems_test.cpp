// The Falxon's own avionics in a headless flight over the vehicles' flat world: damage,
// warning lamps, EO sensor steps, the upfront display, threat warning, jammers and weapon
// firing, with the real helicopter type as the player's gunship.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/3d/3d_instances.h"
#include "engine/input/events.h"
#include "engine/maths/maths.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "source/avionics/avionics.h"
#include "source/avionics/avionics_damage.h"
#include "source/avionics/eo_sensor.h"
#include "source/avionics/falxon/falxon_damage.h"
#include "source/avionics/falxon/falxon_eo.h"
#include "source/avionics/falxon/falxon_lamps.h"
#include "source/avionics/falxon/falxon_upfront.h"
#include "source/avionics/falxon/falxon_weapons.h"
#include "source/avionics/hud_state.h"
#include "source/avionics/targets.h"
#include "source/avionics/weapons.h"
#include "source/dynamics/dynamics.h"
#include "source/entity/mobile/vehicle/vehicle.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/entity/system/en_arguments.h"
#include "source/entity/system/entity.h"
#include "source/global/avionics_access.h"
#include "source/global/comms_model.h"
#include "source/global_options.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/support/demo_objects.h"
#include "tests/vehicle/vehicle_world.h"
#include "tools/terrain_preview/terrain_view.h"

namespace
{
// One speech message as log_speech decodes it. The phrase is the first integer argument; a warning
// message gets -1 as its category, so it can't be mistaken for a co-pilot's call.
struct spoken
{
	int message;
	int phrase;
	int category;   // of a co-pilot's message
};

// The packer log_speech keeps no state of its own, so what it hears is gathered here. listen
// empties the list before each run and hands back a copy.
std::vector<spoken> speech;

// Stands in for the packer that would send a message to the server. Messages other than the two
// kinds of speech are dropped, so a test can count the entries as spoken phrases.
void log_speech(int message, entity *, entity_argument_reader *fields)
{
	if (message == ENTITY_COMMS_PLAY_WARNING_MESSAGE)
		speech.push_back({message, read_entity_argument_int(fields), -1});
	else if (message == ENTITY_COMMS_PLAY_CPG_MESSAGE)
	{
		// The arguments come off the reader in order, so the phrase has to be taken before the
		// category. The second read, in the braces below, yields the next integer.
		const int phrase = read_entity_argument_int(fields);
		speech.push_back({message, phrase, read_entity_argument_int(fields)});
	}
}

// The texture bank as far as the display textures need it: a surface per system texture.
std::map<int, display_surface *> texture_surfaces;

void install_test_texture_bank(void)
{
	// Functions not set here stay null. The lambdas capture nothing, which lets them serve as
	// plain function pointers, and so the surfaces have to be kept in the map above.
	screen_texture_functions f = {};
	f.create_system_texture = [](int width, int height, int index, int) {
		display_surface *surface = platform_create_surface(width, height, DISPLAY_SURFACE_TEXTURE);
		texture_surfaces[index] = surface;
		return surface;
	};
	// Erasing the entry matters as much as releasing the surface: TearDown expects an empty map,
	// so a texture that the display forgot to give back shows up as a failed test.
	f.destroy_system_texture = [](int index) {
		platform_release_surface(texture_surfaces[index]);
		texture_surfaces.erase(index);
	};
	set_screen_texture_functions(f);
}

// Gives each test a flat world with one Falxon as the player's gunship and running avionics. The
// avionics, the options and the comms hooks are global, so SetUp saves or resets what it touches
// and TearDown puts it back, in an order that lets the avionics shut down first.
struct FalxonAvionicsTest : vehicle_world_fixture
{
	global_options_data kept_options;
	entity_comms_game_functions kept_comms_game;
	entity *group = nullptr;
	entity *gunship = nullptr;
	// The flight model's state. current_flight_dynamics points at this member, so a test sets
	// engine, rotor or damage values by writing here, and TearDown must drop the pointer before
	// the fixture goes away.
	dynamics_record record = {};
	const vec3d home = {4000.0f, 30.0f, 1500.0f};

	void SetUp() override
	{
		vehicle_world_fixture::SetUp();
		overload_helicopter_functions();
		overload_helicopter_message_responses();
		// The copies must be taken before the defaults are written over the globals, or TearDown
		// would restore this test's settings into the next one.
		kept_options = global_options;
		kept_comms_game = entity_comms_game;
		set_global_options_defaults();
		global_options.gunship_type = GUNSHIP_TYPE_FALXON;
		global_options.player_side = 1;
		global_options.automatic_mode = 0;
		install_avionics();
		install_test_texture_bank();
		entity_comms_game.get_gunship_entity = get_gunship_entity;
		initialise_event_sets();
		push_empty_event_set();
		speech.clear();
		record = {};
		// A limit of 1000 puts the hot engine alarm at 800, and a rotor speed of 100 is above the
		// lamp's limit of 90, so a fresh gunship starts with no alarm and no rotor lamp.
		record.left_engine_temperature.max = record.right_engine_temperature.max = 1000.0f;
		record.main_rotor_rpm.value = 100.0f;
		current_flight_dynamics = &record;
		group = create_bag(BAG_GROUP);
		// The arguments are tagged attributes: each tag is followed by its own values, and
		// ENTITY_ATTR_END must close the list. The group is the parent on the member list, so it
		// has to exist already.
		gunship = create_local_entity(ENTITY_TYPE_HELICOPTER, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, AIRCRAFT_AH64D_FALXON_LONGBOW,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, 1, ENTITY_ATTR_INT_VALUE, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING, ENTITY_ATTR_VEC3D,
			VEC3D_TYPE_POSITION, (double)home.x, (double)home.y, (double)home.z, ENTITY_ATTR_ATTITUDE_ANGLES, 0.0, 0.0, 0.0, ENTITY_ATTR_PARENT,
			LIST_TYPE_MEMBER, group, ENTITY_ATTR_END);
		// the warning sounds a player's gunship carries, silent until asked for
		for (int sound : {ENTITY_SUB_TYPE_EFFECT_SOUND_MCA, ENTITY_SUB_TYPE_EFFECT_SOUND_LOCK_ON_TONE, ENTITY_SUB_TYPE_EFFECT_SOUND_RADAR_LOCKED,
				 ENTITY_SUB_TYPE_EFFECT_SOUND_INCOMING_MISSILE_WARNING})
			play_helicopter_sound(gunship, sound, 1, 8, 1.0f, 0, 1);
		// This starts the avionics for the type that global_options holds at this moment. The
		// options, the access functions, the texture bank and the sounds therefore have to be in
		// place before it.
		set_gunship_entity(gunship);
		ASSERT_EQ(avionics_initialised, 1);
	}

	void TearDown() override
	{
		// The gunship is let go while the texture bank and the access functions are still
		// installed, because shutting down the avionics gives its textures back through them. The
		// check for an empty map below relies on that order.
		set_gunship_entity(nullptr);
		set_raw_gunship_entity(nullptr);
		current_flight_dynamics = nullptr;
		// listen normally resets both of these itself. They are repeated here for a test that
		// leaves listen early, by an exception for example.
		set_entity_comms_packer(nullptr);
		set_comms_model(COMMS_MODEL_SERVER);
		deinitialise_event_sets();
		set_avionics_access_functions(nullptr);
		EXPECT_TRUE(texture_surfaces.empty());
		set_screen_texture_functions({});
		global_options = kept_options;
		entity_comms_game = kept_comms_game;
		vehicle_world_fixture::TearDown();
	}

	// What the gunship says while the function runs: a client sends its speech to the server.
	template <typename F>
	std::vector<spoken> listen(F f)
	{
		// Clearing first makes the result cover this one run only. The packer is installed just
		// around the call, so speech from any other code in the test goes unrecorded.
		speech.clear();
		set_comms_model(COMMS_MODEL_CLIENT);
		set_entity_comms_packer(log_speech);
		f();
		set_entity_comms_packer(nullptr);
		set_comms_model(COMMS_MODEL_SERVER);
		return speech;
	}

	// Looks through the gunship's sound effects for the first one of the sub type and returns its
	// valid flag, 1 while it sounds and 0 while it is silent. A missing sound fails the test and
	// returns -1, which matches neither.
	int sound_on(int sub_type)
	{
		for (entity *en = get_local_entity_first_child(gunship, LIST_TYPE_SPECIAL_EFFECT); en; en = get_local_entity_child_succ(en, LIST_TYPE_SPECIAL_EFFECT))
			if (get_local_entity_int_value(en, INT_TYPE_ENTITY_SUB_TYPE) == sub_type)
				return get_local_entity_int_value(en, INT_TYPE_VALID_SOUND_EFFECT);
		ADD_FAILURE() << "no sound " << sub_type;
		return -1;
	}

	// Copies the line into a string, so that EXPECT_EQ compares the text and not the address of
	// the buffer.
	std::string line(int n) { return falxon_upfront_lines[n]; }

	// With the default step ten updates make one second. delta_time keeps the value afterwards, so
	// later direct calls to an update function in the same test run with it too.
	void run_updates(int updates, float frame_time = 0.1f)
	{
		delta_time = frame_time;
		for (int i = 0; i < updates; i++)
			update_avionics();
	}

	// A weapon configuration that carries all the weapons, from the table.
	int find_configuration(std::initializer_list<int> weapons)
	{
		// Configuration 0 is skipped because 0 is also the answer for no match, which load turns
		// into a failure.
		for (int config = 1; config < NUM_WEAPON_CONFIGURATION_TYPES; config++)
		{
			// Counts how many of the wanted weapons the configuration carries. The break after the
			// first matching package keeps a weapon on two stations from counting twice: with
			// three weapons asked for, found reaches 3 only if each is there.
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
		// The configuration must be set before the package status is initialised, since the status
		// is filled from it. A failed assertion here leaves only this helper, not the test that
		// called it.
		const int config = find_configuration(weapons);
		ASSERT_NE(config, 0);
		set_local_entity_int_value(gunship, INT_TYPE_WEAPON_CONFIG_TYPE, config);
		initialise_weapon_package_status(gunship);
	}

	int rounds(int weapon) { return get_weapon_rounds_available(gunship, weapon); }

	// A weapon of the threat type that has the gunship as its target.
	entity *create_threat(int threat_type)
	{
		// Takes the first weapon in the database with the threat type, or returns null if there is
		// none. The parent link on the target list is what makes it a threat: the avionics find it
		// among the gunship's targets. It stands 1000 units along x from the gunship.
		for (int sub_type = 1; sub_type < NUM_ENTITY_SUB_TYPE_WEAPONS; sub_type++)
			if (weapon_database[sub_type].threat_type == threat_type)
				return create_local_entity(ENTITY_TYPE_WEAPON, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, sub_type, ENTITY_ATTR_PARENT,
					LIST_TYPE_TARGET, gunship, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 5000.0, 30.0, 1500.0, ENTITY_ATTR_END);
		return nullptr;
	}
};

// ---- damage ----

TEST_F(FalxonAvionicsTest, EachNewFailureShowsItsLinesAndSpeaksItsMessage)
{
	// One row for each failure bit that has a message. Bits may share a row's text: both MFD bits
	// speak message 16, and the six hardpoint bits all show HARDPOINT DAMAGED and speak 27.
	struct
	{
		// Unsigned, because the last row uses the top bit, 0x80000000.
		std::uint32_t bit;
		const char *line_1, *line_2;
		int speech;
	} rows[] = {
		{0x1, "RADAR FAILURE", "", 0},
		{0x4, "FLIR FAILURE", "", 1},
		{0x8, "DTV FAILURE", "", 3},
		{0x10, "DVO FAILURE", "", 4},
		{0x40, "LASER DESIG", "FAILURE", 6},
		{0x80, "RADAR JAMMER", "FAILURE", 7},
		{0x100, "IR JAMMER", "FAILURE", 8},
		{0x400, "NAV COMPUTER", "FAILURE", 9},
		{0x1000, "COMMS FAILURE", "", 10},
		{0x2000, "RADAR WARNING", "FAILURE", 11},
		{0x4000, "IHADSS FAILURE", "", 14},
		{0x8000, "MFD FAILURE", "", 16},
		{0x20000, "MFD FAILURE", "", 16},
		{0x40000, "PNVS FAILURE", "", 31},
		{0x80000, "GUN JAMMED", "", 26},
		{0x100000, "HARDPOINT", "DAMAGED", 27},
		{0x400000, "HARDPOINT", "DAMAGED", 27},
		{0x800000, "HARDPOINT", "DAMAGED", 27},
		{0x2000000, "HARDPOINT", "DAMAGED", 27},
		{0x4000000, "HARDPOINT", "DAMAGED", 27},
		{0x10000000, "HARDPOINT", "DAMAGED", 27},
		{0x20000000, "CHAFF DISPNSR", "DAMAGED", 28},
		{0x80000000u, "FLARE DISPNSR", "DAMAGED", 29},
	};
	for (const auto &row : rows)
	{
		// The word is cleared for each row because only a new failure speaks. The clock line gets
		// a text so that the row can prove a message leaves it alone.
		falxon_avionics_damage = 0;
		set_falxon_upfront_lines("", "", "12:00:00", "FUEL 1000 LBS");
		record.damage = 0;
		const std::vector<spoken> said = listen([&] { set_falxon_avionics_damage(row.bit); });
		EXPECT_EQ(falxon_avionics_damage, row.bit);
		EXPECT_EQ(line(0), row.line_1) << std::hex << row.bit;
		EXPECT_EQ(line(1), row.line_2) << std::hex << row.bit;
		EXPECT_EQ(line(2), "12:00:00");
		ASSERT_EQ(said.size(), 1u) << std::hex << row.bit;
		EXPECT_EQ(said[0].message, ENTITY_COMMS_PLAY_WARNING_MESSAGE);
		EXPECT_EQ(said[0].phrase, row.speech) << std::hex << row.bit;
		// the flight model takes it as avionics damage, with no message of its own
		EXPECT_EQ(record.damage, DYNAMICS_DAMAGE_AVIONICS);
	}
	// the unused bits fail nothing, and a failed system says nothing again
	falxon_avionics_damage = 0x1;
	// An empty string blanks a line, while a null pointer leaves it as it is. Here the two message
	// lines are emptied so that any new message would be seen.
	set_falxon_upfront_lines("", "", nullptr, nullptr);
	EXPECT_TRUE(listen([] { set_falxon_avionics_damage(0x1 | 0x2 | 0x20 | 0x200 | 0x800 | 0x10000 | 0x200000 | 0x1000000 | 0x8000000 | 0x40000000); })
					.empty());
	EXPECT_EQ(falxon_avionics_damage, 0x1u);
	EXPECT_EQ(line(0), "");
}

TEST_F(FalxonAvionicsTest, AFailureSwitchesOffWhatDependsOnTheSystem)
{
	load({WEAPON_M230_30MM_ROUND});
	// Both jammers, night vision and the gun are put in use first, so that each failure below has
	// something to switch off.
	set_local_entity_int_value(gunship, INT_TYPE_RADAR_JAMMER_ON, 1);
	set_local_entity_int_value(gunship, INT_TYPE_INFRA_RED_JAMMER_ON, 1);
	night_vision = 1;
	select_gunship_weapon(WEAPON_M230_30MM_ROUND);

	set_falxon_avionics_damage(FALXON_DAMAGE_IR_JAMMER);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_INFRA_RED_JAMMER_ON), 0);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_RADAR_JAMMER_ON), 1);
	// the pilot cannot bring a failed jammer back
	toggle_falxon_ir_jammer();
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_INFRA_RED_JAMMER_ON), 0);
	set_falxon_avionics_damage(FALXON_DAMAGE_RADAR_JAMMER);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_RADAR_JAMMER_ON), 0);
	set_falxon_avionics_damage(FALXON_DAMAGE_PNVS);
	EXPECT_EQ(night_vision, 0);

	// a jammed gun is damaged on station 6 and no longer selected
	EXPECT_GT(rounds(WEAPON_M230_30MM_ROUND), 0);
	set_falxon_avionics_damage(FALXON_DAMAGE_GUN);
	int sub_type, count, damaged = 0;
	get_weapon_package_status(gunship, 6, 0, &sub_type, &count, &damaged);
	EXPECT_EQ(damaged, 1);
	// Rounds on a damaged package do not count as available, so the gun reads 0 although nothing
	// was fired. That is also why the count returns after the reload.
	EXPECT_EQ(rounds(WEAPON_M230_30MM_ROUND), 0);
	EXPECT_NE(get_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON), WEAPON_M230_30MM_ROUND);

	// a reload brings the gun back but not the jammers
	get_avionics_access_functions().notify_gunship_weapons_reloaded(gunship);
	EXPECT_EQ(falxon_avionics_damage, (std::uint32_t)(FALXON_DAMAGE_IR_JAMMER | FALXON_DAMAGE_RADAR_JAMMER | FALXON_DAMAGE_PNVS));
	EXPECT_GT(rounds(WEAPON_M230_30MM_ROUND), 0);
	// The reload also blanks the message line that the failures above had filled.
	EXPECT_EQ(line(0), "");
}

TEST_F(FalxonAvionicsTest, DamageLevelsFailOneTwoOrThreeDrawsAndOtherLevelsAreFatal)
{
	// each draw names a bit by the low five bits of the shared generator
	for (int level = 0; level < 3; level++)
	{
		// Level 0 makes one draw, level 1 two and level 2 three. A draw whose low five bits are 6
		// names 0x40, the laser; one whose low bits are 1 names 0x2, which is unused and is masked
		// off. Repeated or unused bits can leave fewer failures than draws.
		falxon_avionics_damage = 0;
		set_random_seed(1000 + level);
		std::uint32_t expected = 0;
		for (int i = 0; i <= level; i++)
			expected |= (1u << (get_random_value() & 31)) & FALXON_DAMAGE_USED_BITS;
		// Seeding again replays the same numbers for the code under test. It works only while
		// damage_falxon_avionics draws nothing else from the generator between its picks.
		set_random_seed(1000 + level);
		damage_falxon_avionics(level);
		// The weapon station bits are masked out on both sides, so the comparison covers the other
		// systems only.
		EXPECT_EQ(falxon_avionics_damage & ~FALXON_AVIONICS_DAMAGE_WEAPON_STATIONS, expected & ~FALXON_AVIONICS_DAMAGE_WEAPON_STATIONS) << level;
	}
	falxon_avionics_damage = 0;
	try
	{
		// A plain try block is used in place of EXPECT_THROW because the text of the error is
		// checked as well. After the throw the damage word must still be untouched.
		damage_falxon_avionics(3);
		ADD_FAILURE() << "level 3 was taken";
	}
	catch (const fatal_error_exception &e)
	{
		EXPECT_NE(std::string(e.what()).find("Invalid damage_level = 3"), std::string::npos);
	}
	EXPECT_EQ(falxon_avionics_damage, 0u);
}

TEST_F(FalxonAvionicsTest, RepairsClearTheWordAndEmptyOnlyTheMessageLines)
{
	set_falxon_avionics_damage(FALXON_DAMAGE_RADAR | FALXON_DAMAGE_LEFT_MFD | FALXON_DAMAGE_COMMS | FALXON_DAMAGE_HARDPOINT_0);
	// Writes real text into the clock and fuel lines, so that the checks after the repair compare
	// something other than empty strings.
	update_falxon_upfront_clock_and_fuel();
	const std::string clock = line(2), fuel = line(3);
	fire_extinguisher_used = 1;
	get_avionics_access_functions().repair_gunship_avionics(gunship);
	EXPECT_EQ(falxon_avionics_damage, 0u);
	EXPECT_EQ(fire_extinguisher_used, 0);
	EXPECT_EQ(line(0), "");
	EXPECT_EQ(line(1), "");
	EXPECT_EQ(line(2), clock);
	EXPECT_EQ(line(3), fuel);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_HELICOPTER_DAMAGE_FLAGS), 0);

	// a partial repair keeps a failure only where its draw is above 0.9 of the range
	const std::uint32_t failed = FALXON_DAMAGE_RADAR | FALXON_DAMAGE_FLIR | FALXON_DAMAGE_DTV | FALXON_DAMAGE_COMMS | FALXON_DAMAGE_PNVS;
	set_falxon_avionics_damage(failed);
	set_random_seed(77);
	// Works out the expected result by replaying the repair's draws. The factor is about 1/32767,
	// so a draw of 29491 gives 0.90002 and the failure stays, while 29490 gives 0.89999 and it is
	// repaired.
	std::uint32_t expected = 0;
	// The order matters: bits are visited from the lowest up, and the short-circuit spends a draw
	// only on a failed one, as the repair must do for the sequences to agree. The loop ends when
	// the shift pushes the top bit out and leaves zero.
	for (std::uint32_t bit = 1; bit; bit <<= 1)
		if ((failed & bit) && get_random_value() * 3.0518509e-5f > 0.9f)
			expected |= bit;
	set_random_seed(77);
	get_avionics_access_functions().partially_repair_gunship_avionics(gunship);
	EXPECT_EQ(falxon_avionics_damage, expected);
	// The repair also has to write the new word to the helicopter entity, whose damage flags
	// mirror the avionics word.
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_HELICOPTER_DAMAGE_FLAGS), (int)expected);
}

TEST_F(FalxonAvionicsTest, ARotorOrEngineHitShowsItsMessageAndSoundsTheMasterCautionForThreeSeconds)
{
	struct
	{
		int damage;
		const char *line_1, *line_2;
		// Whether the hit sounds the master caution. In this table the rotor and engine hits do,
		// and the hydraulics, stabiliser, fuel and oil hits only show their lines.
		int caution;
	} rows[] = {
		{DYNAMICS_DAMAGE_MAIN_ROTOR, "MAIN ROTOR", "DAMAGED", 1},
		{DYNAMICS_DAMAGE_TAIL_ROTOR, "TAIL ROTOR", "DAMAGED", 1},
		{DYNAMICS_DAMAGE_LEFT_ENGINE, "ENGINE 1", "DAMAGED", 1},
		{DYNAMICS_DAMAGE_RIGHT_ENGINE, "ENGINE 2", "DAMAGED", 1},
		{DYNAMICS_DAMAGE_LEFT_ENGINE_FIRE, "ENGINE 1 FIRE", "", 1},
		{DYNAMICS_DAMAGE_RIGHT_ENGINE_FIRE, "ENGINE 2 FIRE", "", 1},
		{DYNAMICS_DAMAGE_LOW_HYDRAULICS, "HYDRAULICS", "PRESSURE LOW", 0},
		{DYNAMICS_DAMAGE_STABILISER, "STABILISER", "FAILURE", 0},
		{DYNAMICS_DAMAGE_FUEL_LEAK, "FUEL LEAK", "", 0},
		{DYNAMICS_DAMAGE_LOW_OIL_PRESSURE, "LOW OIL", "PRESSURE", 0},
		{DYNAMICS_DAMAGE_HIGH_OIL_PRESSURE, "HIGH OIL", "PRESSURE", 0},
	};
	for (const auto &row : rows)
	{
		// The record is rebuilt and the caution stopped for each row, so that neither damage nor a
		// running timer from the row before can pass for this row's result.
		record = {};
		record.main_rotor_rpm.value = 100.0f;
		record.left_engine_temperature.max = record.right_engine_temperature.max = 1000.0f;
		stop_falxon_master_caution();
		run_updates(1);
		ASSERT_EQ(sound_on(ENTITY_SUB_TYPE_EFFECT_SOUND_MCA), 0);
		// the flight model's own damage, as a hit deals it
		apply_dynamics_damage(row.damage, 0);
		EXPECT_EQ(line(0), row.line_1);
		EXPECT_EQ(line(1), row.line_2);
		EXPECT_EQ(falxon_avionics_damage, 0u);
		EXPECT_EQ(sound_on(ENTITY_SUB_TYPE_EFFECT_SOUND_MCA), row.caution) << row.line_1;
		if (!row.caution)
			continue;
		// The sound lasts 3 seconds from the hit. After 29 updates 2.9 s have passed and it is
		// still on; two more make 3.1 s and it is off. The exact moment of 3.0 s is avoided, since
		// sums of 0.1 are not exact in floating point.
		run_updates(29);
		EXPECT_EQ(sound_on(ENTITY_SUB_TYPE_EFFECT_SOUND_MCA), 1) << row.line_1;
		run_updates(2);
		EXPECT_EQ(sound_on(ENTITY_SUB_TYPE_EFFECT_SOUND_MCA), 0) << row.line_1;
	}
	// several at once: the last one's lines stay
	show_falxon_dynamics_damage(DYNAMICS_DAMAGE_MAIN_ROTOR | DYNAMICS_DAMAGE_FUEL_LEAK);
	EXPECT_EQ(line(0), "FUEL LEAK");
}

TEST_F(FalxonAvionicsTest, AnAvionicsFailureShowsItsOwnLinesOnlyAndNoCaution)
{
	run_updates(1);
	get_avionics_access_functions().damage_gunship_avionics(gunship, 0);
	// The random failure just dealt may have written a message, so the lines are blanked before
	// the failure this test is about.
	set_falxon_upfront_lines("", "", nullptr, nullptr);
	set_falxon_avionics_damage(FALXON_DAMAGE_COMMS);
	EXPECT_EQ(line(0), "COMMS FAILURE");
	EXPECT_EQ(line(1), "");
	// An avionics failure must not start the caution timer, unlike the engine and rotor hits that
	// arrive through the flight model.
	EXPECT_EQ(master_caution_timer, 0.0f);
	EXPECT_EQ(sound_on(ENTITY_SUB_TYPE_EFFECT_SOUND_MCA), 0);
	EXPECT_EQ(get_avionics_access_functions().check_gunship_comms_working(), 0);
}

// ---- lamps ----

TEST_F(FalxonAvionicsTest, LampsFollowTheFlightModelAndTheGunship)
{
	struct
	{
		int flags, damage, auto_pilot;
		// The low rotor lamp lights strictly below 90: the rows have 89.9 with the lamp on and
		// 90.0 with it off.
		float rotor_rpm;
		std::uint32_t lamps;
	} rows[] = {
		{0, 0, 0, 100.0f, 0},
		{DYNAMICS_FLAG_ENGINES_SHUT_DOWN, 0, 0, 100.0f, FALXON_LAMP_ENGINES_SHUT_DOWN},
		{DYNAMICS_FLAG_LEFT_ENGINE_OVER_TORQUE, 0, 0, 100.0f, FALXON_LAMP_OVER_TORQUE},
		{DYNAMICS_FLAG_RIGHT_ENGINE_OVER_TORQUE, 0, 0, 100.0f, FALXON_LAMP_OVER_TORQUE},
		{0, 0, 0, 89.9f, FALXON_LAMP_LOW_ROTOR_RPM},
		{0, 0, 0, 90.0f, 0},
		// the auto pilot darkens the torque and rotor lamps
		{DYNAMICS_FLAG_LEFT_ENGINE_OVER_TORQUE, 0, 1, 50.0f, FALXON_LAMP_AUTO_PILOT},
		{DYNAMICS_FLAG_WHEEL_BRAKE, 0, 0, 100.0f, FALXON_LAMP_WHEEL_BRAKE},
		{DYNAMICS_FLAG_HOVER_HOLD, 0, 0, 100.0f, FALXON_LAMP_HOVER_HOLD},
		{0, DYNAMICS_DAMAGE_LEFT_ENGINE_FIRE, 0, 100.0f, FALXON_LAMP_ENGINE_1_FIRE},
		{0, DYNAMICS_DAMAGE_RIGHT_ENGINE_FIRE, 0, 100.0f, FALXON_LAMP_ENGINE_2_FIRE},
		{0, 0x3FFF, 0, 100.0f, FALXON_LAMP_ENGINE_1_FIRE | FALXON_LAMP_ENGINE_2_FIRE},
	};
	// the bits above the lamps are the cockpit's, and 10, 12 and 13 are not the avionics' to write
	falxon_lamps = 0xFFFF0000u | (1u << 10) | (1u << 12) | (1u << 13);
	// The lamp word is not reset between rows, and each row compares all of it. A row therefore
	// also proves that the lamp of the row before has gone out.
	for (const auto &row : rows)
	{
		record.flags = row.flags;
		// Narrowed to the 16 bits that the row's damage needs. The last row's 0x3FFF sets bits 0
		// to 13 together, and still only the two fire lamps may light.
		record.damage = (std::int16_t)row.damage;
		record.main_rotor_rpm.value = row.rotor_rpm;
		set_local_entity_int_value(gunship, INT_TYPE_AUTO_PILOT, row.auto_pilot);
		update_falxon_lamps();
		EXPECT_EQ(falxon_lamps, 0xFFFF0000u | row.lamps | (1u << 10) | (1u << 12) | (1u << 13)) << std::hex << row.flags << " " << row.damage;
	}
	set_local_entity_int_value(gunship, INT_TYPE_AUTO_PILOT, 0);
	record = {};
	record.main_rotor_rpm.value = 100.0f;
	falxon_lamps = 0;
	// Each system is switched on alone and off again at the end of its turn, so the word must hold
	// just the one lamp each time.
	for (auto [attribute, lamp] : {std::pair{INT_TYPE_RADAR_ON, FALXON_LAMP_RADAR}, std::pair{INT_TYPE_RADAR_JAMMER_ON, FALXON_LAMP_RADAR_JAMMER},
			 std::pair{INT_TYPE_INFRA_RED_JAMMER_ON, FALXON_LAMP_IR_JAMMER}})
	{
		set_local_entity_int_value(gunship, attribute, 1);
		update_falxon_lamps();
		EXPECT_EQ(falxon_lamps, (std::uint32_t)lamp);
		set_local_entity_int_value(gunship, attribute, 0);
	}
}

TEST_F(FalxonAvionicsTest, AHotEngineSoundsTheAlarmOnceUntilItCoolsBelowEightyPercent)
{
	record.left_engine_temperature.max = 1000.0f;
	// The steps run in order on one state, and the warnings add up. The alarm sounds for 0.1 + 2.8
	// = 2.9 s in the second and third steps and is over after another 0.3 s. Cooling to 805 does
	// not arm it again; 799, under 80 percent of 1000, does.
	struct
	{
		float temperature;
		float seconds;   // run at this temperature
		int alarm;       // after it
		int warnings;    // speech messages so far
	} steps[] = {
		{790.0f, 1.0f, 0, 0},
		{810.0f, 0.1f, 1, 1},
		{810.0f, 2.8f, 1, 1},
		{810.0f, 0.3f, 0, 1},   // 3 s over: silent although still hot
		{805.0f, 5.0f, 0, 1},
		{799.0f, 0.1f, 0, 1},   // below 80 percent
		{810.0f, 0.1f, 1, 2},   // and over it again
	};
	int warnings = 0;
	for (const auto &step : steps)
	{
		record.left_engine_temperature.value = step.temperature;
		// Adding one half rounds to the nearest count. In floating point 2.8 / 0.1 can come out
		// just under 28, and a bare cast would then lose an update.
		const int updates = (int)(step.seconds / 0.1f + 0.5f);
		warnings += (int)listen([&] { run_updates(updates); }).size();
		EXPECT_EQ(sound_on(ENTITY_SUB_TYPE_EFFECT_SOUND_MCA), step.alarm) << step.temperature << " " << step.seconds;
		EXPECT_EQ(warnings, step.warnings);
	}
	// the pilot's acknowledge silences it at once
	stop_falxon_master_caution();
	EXPECT_EQ(sound_on(ENTITY_SUB_TYPE_EFFECT_SOUND_MCA), 0);
	EXPECT_EQ(master_caution_timer, 0.0f);
}

// ---- EO sensors ----

TEST_F(FalxonAvionicsTest, EoSensorsStartWithTheirLimitsAndZoomWithinTheirFieldsOfView)
{
	initialise_falxon_eo();
	EXPECT_EQ(eo.eo_sensor, TARGET_ACQUISITION_SYSTEM_FLIR);
	// The limits are in radians: 120 degrees to either side, 60 down and 30 up.
	EXPECT_FLOAT_EQ(eo.max_heading_offset, 2.0943952f);
	EXPECT_FLOAT_EQ(eo.min_pitch_offset, -1.0471976f);
	EXPECT_FLOAT_EQ(eo.max_pitch_offset, 0.5235988f);
	EXPECT_FLOAT_EQ(eo.max_range, 5000.0f);
	// The field of view is an index in which 0 is the narrowest. The FLIR starts at its widest, 2,
	// and the DVO at its widest, 1; the DTV stays at 0 throughout.
	EXPECT_EQ(falxon_flir_field_of_view.current, 2);
	EXPECT_EQ(falxon_dtv_field_of_view.current, 0);
	EXPECT_EQ(falxon_dvo_field_of_view.current, 1);
	struct
	{
		int sensor;
		int start;
		// Each plus press lowers the index by one and each minus press raises it, while shift goes
		// straight to the end of the range. Five presses of plus from 2 stop at 0. The DTV stays
		// at 0 even with minus and shift.
		int key, modifier, presses;
		int after;
	} rows[] = {
		{TARGET_ACQUISITION_SYSTEM_FLIR, 2, PENDING_AVIONICS_KEY_NUMPAD_PLUS, PENDING_AVIONICS_MODIFIER_NONE, 1, 1},
		{TARGET_ACQUISITION_SYSTEM_FLIR, 2, PENDING_AVIONICS_KEY_NUMPAD_PLUS, PENDING_AVIONICS_MODIFIER_NONE, 5, 0},
		{TARGET_ACQUISITION_SYSTEM_FLIR, 2, PENDING_AVIONICS_KEY_NUMPAD_PLUS, PENDING_AVIONICS_MODIFIER_SHIFT, 1, 0},
		{TARGET_ACQUISITION_SYSTEM_FLIR, 0, PENDING_AVIONICS_KEY_NUMPAD_MINUS, PENDING_AVIONICS_MODIFIER_SHIFT, 1, 2},
		{TARGET_ACQUISITION_SYSTEM_DTV, 0, PENDING_AVIONICS_KEY_NUMPAD_MINUS, PENDING_AVIONICS_MODIFIER_NONE, 3, 0},
		{TARGET_ACQUISITION_SYSTEM_DTV, 0, PENDING_AVIONICS_KEY_NUMPAD_MINUS, PENDING_AVIONICS_MODIFIER_SHIFT, 1, 0},
		{TARGET_ACQUISITION_SYSTEM_DVO, 1, PENDING_AVIONICS_KEY_NUMPAD_MINUS, PENDING_AVIONICS_MODIFIER_NONE, 1, 1},
		{TARGET_ACQUISITION_SYSTEM_DVO, 1, PENDING_AVIONICS_KEY_NUMPAD_PLUS, PENDING_AVIONICS_MODIFIER_NONE, 1, 0},
	};
	for (const auto &row : rows)
	{
		initialise_falxon_eo();
		eo_field_of_view *fov = get_falxon_eo_field_of_view(row.sensor);
		ASSERT_NE(fov, nullptr);
		// Has to follow initialise_falxon_eo, which puts the index back to its starting value.
		fov->current = row.start;
		reset_pending_avionics_key_presses();
		pending_key_presses.count[row.key][row.modifier] = row.presses;
		update_falxon_eo_keys(row.sensor);
		EXPECT_EQ(fov->current, row.after) << row.sensor << " " << row.key << " " << row.modifier;
		// The update must use up the presses, or the next one would zoom again on the same keys.
		EXPECT_EQ(pending_key_presses.count[row.key][row.modifier], 0);
	}
	// A sensor the Falxon lacks gives null, so callers have to test the result before using it.
	EXPECT_EQ(get_falxon_eo_field_of_view(TARGET_ACQUISITION_SYSTEM_LLLTV), nullptr);
}

TEST_F(FalxonAvionicsTest, EoSlewsAtTheSpeedOfTheHeldKeyAndStopsOnItsLimits)
{
	struct
	{
		int field_of_view;
		int modifier;
		// Radians a second. Within each field of view alt gives a fifth of the plain speed and
		// shift four times it. In the widest these are 4, 20 and 80 degrees a second.
		float rate;
	} rates[] = {
		{0, PENDING_AVIONICS_MODIFIER_NONE, 0.0043633f},
		{0, PENDING_AVIONICS_MODIFIER_ALT, 0.00087266f},
		{0, PENDING_AVIONICS_MODIFIER_SHIFT, 0.0174533f},
		{1, PENDING_AVIONICS_MODIFIER_NONE, 0.0436332f},
		{1, PENDING_AVIONICS_MODIFIER_ALT, 0.0087266f},
		{1, PENDING_AVIONICS_MODIFIER_SHIFT, 0.1745329f},
		{2, PENDING_AVIONICS_MODIFIER_NONE, 0.3490659f},
		{2, PENDING_AVIONICS_MODIFIER_ALT, 0.0698132f},
		{2, PENDING_AVIONICS_MODIFIER_SHIFT, 1.3962634f},
	};
	// A quarter of a second for each update. In the widest field the plain key then moves the
	// sensor by 0.3491 * 0.25 = 0.0873 rad, or 5 degrees.
	delta_time = 0.25f;
	for (const auto &row : rates)
	{
		// Also brings the offsets back to zero, so that each row measures one update's movement
		// and not a sum.
		initialise_falxon_eo();
		falxon_flir_field_of_view.current = row.field_of_view;
		reset_pending_avionics_key_presses();
		pending_key_presses.held[PENDING_AVIONICS_KEY_NUMPAD_6][row.modifier] = 1;
		pending_key_presses.held[PENDING_AVIONICS_KEY_NUMPAD_8][row.modifier] = 1;
		update_falxon_eo_keys(TARGET_ACQUISITION_SYSTEM_FLIR);
		EXPECT_FLOAT_EQ(eo.heading_offset, row.rate * 0.25f) << row.field_of_view << " " << row.modifier;
		EXPECT_FLOAT_EQ(eo.pitch_offset, row.rate * 0.25f);
	}
	// shift before alt before the plain key; opposite keys both apply
	initialise_falxon_eo();
	reset_pending_avionics_key_presses();
	// Key 4 is held both plain and with shift, and only the shift speed counts: 80 degrees a
	// second left. Key 6 adds 20 right. The sum of 60 left over 0.25 s gives an offset of -15
	// degrees.
	pending_key_presses.held[PENDING_AVIONICS_KEY_NUMPAD_4][PENDING_AVIONICS_MODIFIER_NONE] = 1;
	pending_key_presses.held[PENDING_AVIONICS_KEY_NUMPAD_4][PENDING_AVIONICS_MODIFIER_SHIFT] = 1;
	pending_key_presses.held[PENDING_AVIONICS_KEY_NUMPAD_6][PENDING_AVIONICS_MODIFIER_NONE] = 1;
	update_falxon_eo_keys(TARGET_ACQUISITION_SYSTEM_FLIR);
	EXPECT_FLOAT_EQ(eo.heading_offset, (-1.3962634f + 0.3490659f) * 0.25f);

	// pushed past 120 degrees it rests on the limit; the pitch stops at 60 down and 30 up
	initialise_falxon_eo();
	reset_pending_avionics_key_presses();
	pending_key_presses.held[PENDING_AVIONICS_KEY_NUMPAD_6][PENDING_AVIONICS_MODIFIER_SHIFT] = 1;
	pending_key_presses.held[PENDING_AVIONICS_KEY_NUMPAD_2][PENDING_AVIONICS_MODIFIER_SHIFT] = 1;
	delta_time = 1.0f;
	// At 1.396 rad a second the pitch passes its limit in the first update and the heading in the
	// second, so the later updates push against a limit already reached. The exact comparisons
	// hold because the offset is set to the limit itself.
	for (int i = 0; i < 4; i++)
		update_falxon_eo_keys(TARGET_ACQUISITION_SYSTEM_FLIR);
	EXPECT_EQ(eo.heading_offset, 2.0943952f);
	EXPECT_EQ(eo.pitch_offset, -1.0471976f);
	reset_pending_avionics_key_presses();
	pending_key_presses.held[PENDING_AVIONICS_KEY_NUMPAD_4][PENDING_AVIONICS_MODIFIER_SHIFT] = 1;
	pending_key_presses.held[PENDING_AVIONICS_KEY_NUMPAD_8][PENDING_AVIONICS_MODIFIER_SHIFT] = 1;
	// From one heading limit to the other is 4.189 rad, three seconds at full speed, so a fourth
	// update is needed to press against the far side.
	for (int i = 0; i < 4; i++)
		update_falxon_eo_keys(TARGET_ACQUISITION_SYSTEM_FLIR);
	EXPECT_EQ(eo.heading_offset, -2.0943952f);
	EXPECT_EQ(eo.pitch_offset, 0.5235988f);
	centre_falxon_eo();
	EXPECT_EQ(eo.heading_offset, 0.0f);
	EXPECT_EQ(eo.pitch_offset, 0.0f);

	// The slew table has three entries each way, so an index of 3 is fatal and does not read past
	// its end.
	EXPECT_THROW(get_falxon_eo_slew_rate(3, 0), fatal_error_exception);
}

TEST_F(FalxonAvionicsTest, SlavedToATargetTheSensorZoomsInAndWidensWhenItIsLost)
{
	initialise_falxon_eo();
	// The zoom acts on the sensor currently in eo.eo_sensor, which is the FLIR after the
	// initialise call. On target it goes to the narrowest field, and when the target is lost to
	// that sensor's own widest: 2 for the FLIR, 1 for the DVO.
	eo.on_target = 1;
	update_falxon_eo_auto_zoom();
	EXPECT_EQ(falxon_flir_field_of_view.current, 0);
	eo.on_target = 0;
	update_falxon_eo_auto_zoom();
	EXPECT_EQ(falxon_flir_field_of_view.current, 2);
	eo.eo_sensor = TARGET_ACQUISITION_SYSTEM_DVO;
	update_falxon_eo_auto_zoom();
	EXPECT_EQ(falxon_dvo_field_of_view.current, 1);
}

// ---- upfront display ----

TEST_F(FalxonAvionicsTest, TheUpfrontClockAndFuelLines)
{
	struct
	{
		// Pounds are about 2.2046 times the record's figure, cut to whole numbers: 500 gives 1102
		// and 10 gives 0022. The display stops at 2500, so 1200, which would be 2645, shows 2500;
		// negative fuel shows 0000.
		float fuel;
		const char *text;
	} fuel[] = {{1200.0f, "FUEL 2500 LBS"}, {0.0f, "FUEL 0000 LBS"}, {-5.0f, "FUEL 0000 LBS"}, {500.0f, "FUEL 1102 LBS"}, {10.0f, "FUEL 0022 LBS"}};
	char text[32];
	for (const auto &row : fuel)
	{
		format_falxon_upfront_fuel(row.fuel, text, (int)sizeof(text));
		EXPECT_STREQ(text, row.text) << row.fuel;
	}
	struct
	{
		// Seconds since midnight. The fraction is dropped, not rounded, so 59.9 seconds in the
		// last minute still show 23:59:59 and never 24:00:00.
		float seconds;
		const char *text;
	} clocks[] = {{6 * 3600 + 5 * 60 + 9, "06:05:09"}, {0.0f, "00:00:00"}, {23 * 3600 + 59 * 60 + 59.9f, "23:59:59"}};
	for (const auto &row : clocks)
	{
		format_falxon_upfront_clock(row.seconds, text, (int)sizeof(text));
		EXPECT_STREQ(text, row.text) << row.seconds;
	}

	// the last step of every update writes them
	record.fuel.value = 1200.0f;
	run_updates(1);
	EXPECT_EQ(line(3), "FUEL 2500 LBS");

	// A line holds 14 characters, so the 17 given here lose their last three. The null arguments
	// leave the other lines alone.
	set_falxon_upfront_lines("ABCDEFGHIJKLMNOPQ", nullptr, nullptr, nullptr);
	EXPECT_EQ(line(0), "ABCDEFGHIJKLMN");
	EXPECT_EQ(line(3), "FUEL 2500 LBS");

}

// ---- threat warning and jammers ----

TEST_F(FalxonAvionicsTest, MissileTonesSoundForANewThreatAndStopAfterOneAndAHalfSeconds)
{
	entity *radar_missile = create_threat(THREAT_TYPE_RADAR_MISSILE);
	entity *infrared_missile = create_threat(THREAT_TYPE_INFRARED_MISSILE);
	ASSERT_NE(radar_missile, nullptr);
	ASSERT_NE(infrared_missile, nullptr);
	get_avionics_access_functions().notify_gunship_new_threat(radar_missile);
	EXPECT_EQ(sound_on(ENTITY_SUB_TYPE_EFFECT_SOUND_INCOMING_MISSILE_WARNING), 1);
	EXPECT_FLOAT_EQ(missile_warning_timer, 1.5f);
	// the threats stay, the tone does not
	run_updates(14);
	// 1.4 s of the tone's 1.5 s have run. Two more updates bring it to 1.6 s, clear of rounding at
	// the limit.
	EXPECT_EQ(sound_on(ENTITY_SUB_TYPE_EFFECT_SOUND_INCOMING_MISSILE_WARNING), 1);
	run_updates(2);
	EXPECT_EQ(sound_on(ENTITY_SUB_TYPE_EFFECT_SOUND_INCOMING_MISSILE_WARNING), 0);

	// with the radar warning receiver failed only the infrared missile is heard
	falxon_avionics_damage = FALXON_DAMAGE_RADAR_WARNING;
	get_avionics_access_functions().notify_gunship_new_threat(radar_missile);
	EXPECT_EQ(sound_on(ENTITY_SUB_TYPE_EFFECT_SOUND_INCOMING_MISSILE_WARNING), 0);
	get_avionics_access_functions().notify_gunship_new_threat(infrared_missile);
	EXPECT_EQ(sound_on(ENTITY_SUB_TYPE_EFFECT_SOUND_INCOMING_MISSILE_WARNING), 1);
}

TEST_F(FalxonAvionicsTest, TheCoPilotCallsAMissileByTheSharedGeneratorsDraw)
{
	// by the draw mod 6: the first calls for the decoy the missile's seeker fears
	struct
	{
		// A message of -1 stands for a draw on which the co-pilot says nothing. The request for a
		// decoy is phrase 7 for a radar missile and 8 for an infrared one, in category 21; the
		// other calls do not depend on the seeker.
		int radar_message, infrared_message, category;
	} calls[6] = {{7, 8, 21}, {2, 2, 27}, {3, 3, 27}, {9, 9, 27}, {10, 10, 27}, {-1, -1, 0}};
	// The first row's call asks for chaff or flares, so both must be on board before the draws are
	// checked.
	ASSERT_GT(rounds(WEAPON_CHAFF), 0);
	ASSERT_GT(rounds(WEAPON_FLARE), 0);
	entity *radar = create_threat(THREAT_TYPE_RADAR_MISSILE);
	entity *infrared = create_threat(THREAT_TYPE_INFRARED_MISSILE);
	int seen[6] = {};
	for (int seed = 1; seed < 40; seed++)
		for (entity *threat : {radar, infrared})
			for (int countermeasures : {0, 1})
			{
				global_options.automatic_mode = countermeasures;
				// The first seeding predicts the draw and the second lets the code under test make
				// the same one. An extra draw ahead of it in warn_falxon_new_threat would shift
				// the result and break the match.
				set_random_seed(seed);
				const int r = get_random_value() % 6;
				set_random_seed(seed);
				const std::vector<spoken> said = listen([&] { warn_falxon_new_threat(threat); });
				const int message = threat == radar ? calls[r].radar_message : calls[r].infrared_message;
				// with the co-pilot on the countermeasures he does not ask for them
				if (message < 0 || (r == 0 && countermeasures))
				{
					EXPECT_TRUE(said.empty()) << r;
					continue;
				}
				ASSERT_EQ(said.size(), 1u) << r;
				EXPECT_EQ(said[0].message, ENTITY_COMMS_PLAY_CPG_MESSAGE);
				EXPECT_EQ(said[0].phrase, message) << r;
				EXPECT_EQ(said[0].category, calls[r].category) << r;
				seen[r]++;
			}
	// Makes sure that the seeds reached each of the five speaking rows. The sixth is silent and is
	// never counted.
	for (int r = 0; r < 5; r++)
		EXPECT_GT(seen[r], 0) << r;
}

TEST_F(FalxonAvionicsTest, MoreThanEightThreatsBringTheMultipleThreatCallEveryUpdate)
{
	for (int i = 0; i < 9; i++)
		ASSERT_NE(create_threat(THREAT_TYPE_RADAR_MISSILE), nullptr);
	// Phrases by the draw mod 4; on a 3 nothing is said.
	const int messages[4] = {11, 108, 115, -1};
	int calls = 0;
	for (int seed = 1; seed < 20; seed++)
	{
		set_random_seed(seed);
		const int r = get_random_value() % 4;
		set_random_seed(seed);
		const std::vector<spoken> said = listen([] { update_falxon_threat_warning(); });
		if (messages[r] < 0)
		{
			EXPECT_TRUE(said.empty());
			continue;
		}
		ASSERT_EQ(said.size(), 1u);
		EXPECT_EQ(said[0].phrase, messages[r]);
		EXPECT_EQ(said[0].category, 26);
		calls++;
	}
	EXPECT_GT(calls, 0);
	// eight are not too many
	destroy_local_entity(get_local_entity_first_child(gunship, LIST_TYPE_TARGET));
	// The same seeds as with nine threats, some of which brought a call. The silence must
	// therefore come from the lower count and not from the draws.
	for (int seed = 1; seed < 20; seed++)
	{
		set_random_seed(seed);
		EXPECT_TRUE(listen([] { update_falxon_threat_warning(); }).empty());
	}
}

TEST_F(FalxonAvionicsTest, AGroundRadarLockSoundsItsToneAndTheCoPilotCallsIt)
{
	// a ground radar of each of the radar threat types, locked on the gunship
	entity *enemy = create_test_group(2, 15);
	int radars = 0;
	for (int type = THREAT_TYPE_RADAR_1; type <= THREAT_TYPE_RADAR_4; type++)
	{
		// Finds the first vehicle with this radar type. The bound is tested ahead of the database
		// entry, so the search cannot read past the table; a type that no vehicle has is skipped.
		int sub_type = 0;
		while (sub_type < NUM_ENTITY_SUB_TYPE_VEHICLES && vehicle_database[sub_type].threat_type != type)
			sub_type++;
		if (sub_type == NUM_ENTITY_SUB_TYPE_VEHICLES)
			continue;
		entity *radar = create_test_vehicle_of_type(ENTITY_TYPE_ROUTED_VEHICLE, sub_type, enemy, {home.x + 2000.0f, 0.0f, home.z});
		ASSERT_NE(radar, nullptr);
		ASSERT_EQ(get_entity_threat_type(radar), type);
		radars++;
		stop_falxon_master_caution();
		// The timer and the tone are cleared for each type, so that a tone left over from the
		// radar before cannot pass for this one's.
		radar_lock_warning_timer = 0.0f;
		pause_local_entity_sound_type(gunship, ENTITY_SUB_TYPE_EFFECT_SOUND_RADAR_LOCKED, 0.0f);
		int calls = 0;
		// Whether the co-pilot calls depends on the draw, so the calls over nine seeds are added
		// up and each that comes is checked for its phrase and category.
		for (int seed = 1; seed < 10; seed++)
		{
			set_random_seed(seed);
			for (const spoken &s : listen([&] { warn_falxon_new_threat(radar); }))
			{
				EXPECT_EQ(s.phrase, 106);
				EXPECT_EQ(s.category, 26);
				calls++;
			}
		}
		EXPECT_EQ(sound_on(ENTITY_SUB_TYPE_EFFECT_SOUND_RADAR_LOCKED), 1) << type;
		EXPECT_FLOAT_EQ(radar_lock_warning_timer, 1.5f);
		// a lock of the first radar type is called only for a jet
		if (type == THREAT_TYPE_RADAR_1)
			EXPECT_EQ(calls, 0);
		else
			EXPECT_GT(calls, 0) << type;
	}
	// Guards against a database with none of the four types, with which the loop above would check
	// nothing and still pass.
	EXPECT_GT(radars, 0);
	// with the radar warning receiver failed no radar lock is heard
	radar_lock_warning_timer = 0.0f;
	pause_local_entity_sound_type(gunship, ENTITY_SUB_TYPE_EFFECT_SOUND_RADAR_LOCKED, 0.0f);
	falxon_avionics_damage = FALXON_DAMAGE_RADAR_WARNING;
	// Every radar made above is still in the group, so this tries each type again with the
	// receiver failed.
	for (entity *en = get_local_entity_first_child(enemy, LIST_TYPE_MEMBER); en; en = get_local_entity_child_succ(en, LIST_TYPE_MEMBER))
		warn_falxon_new_threat(en);
	EXPECT_EQ(sound_on(ENTITY_SUB_TYPE_EFFECT_SOUND_RADAR_LOCKED), 0);
}

TEST_F(FalxonAvionicsTest, ANewThreatForAGunshipWithoutAvionicsOrStartedAsAnotherTypeDoesNothing)
{
	// The type is read when the gunship is set, so it has to be taken away and set again for the
	// avionics to start as another type.
	set_gunship_entity(nullptr);
	global_options.gunship_type = 2;
	set_gunship_entity(gunship);
	entity *missile = create_threat(THREAT_TYPE_INFRARED_MISSILE);
	ASSERT_NE(missile, nullptr);
	get_avionics_access_functions().notify_gunship_new_threat(missile);
	EXPECT_EQ(sound_on(ENTITY_SUB_TYPE_EFFECT_SOUND_INCOMING_MISSILE_WARNING), 0);
	EXPECT_EQ(missile_warning_timer, 0.0f);
	// started as a Falxon: a later change of the options' type does not move the warning
	set_gunship_entity(nullptr);
	global_options.gunship_type = GUNSHIP_TYPE_FALXON;
	set_gunship_entity(gunship);
	global_options.gunship_type = 2;
	get_avionics_access_functions().notify_gunship_new_threat(missile);
	EXPECT_EQ(sound_on(ENTITY_SUB_TYPE_EFFECT_SOUND_INCOMING_MISSILE_WARNING), 1);
}

TEST_F(FalxonAvionicsTest, WithTheCoPilotOnCountermeasuresTheJammersFollowTheThreats)
{
	set_falxon_upfront_lines("", "", nullptr, nullptr);
	global_options.automatic_mode = 1;
	run_updates(1);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_RADAR_JAMMER_ON), 0);
	entity *radar = create_threat(THREAT_TYPE_RADAR_MISSILE);
	ASSERT_NE(radar, nullptr);
	run_updates(1);
	// A radar missile brings on the radar jammer only; the infrared one follows when its own kind
	// of threat appears.
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_RADAR_JAMMER_ON), 1);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_INFRA_RED_JAMMER_ON), 0);
	// the pilot's switch does nothing meanwhile
	toggle_falxon_radar_jammer();
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_RADAR_JAMMER_ON), 1);
	entity *infrared = create_threat(THREAT_TYPE_INFRARED_MISSILE);
	ASSERT_NE(infrared, nullptr);
	run_updates(1);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_INFRA_RED_JAMMER_ON), 1);
	// Destroying the missile takes it off the gunship's target list, and the next update, finding
	// no radar threat left, switches that jammer off.
	destroy_local_entity(radar);
	run_updates(1);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_RADAR_JAMMER_ON), 0);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_INFRA_RED_JAMMER_ON), 1);

	// with the option off the pilot switches, and the threats leave them alone
	global_options.automatic_mode = 0;
	toggle_falxon_radar_jammer();
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_RADAR_JAMMER_ON), 1);
	destroy_local_entity(infrared);
	run_updates(1);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_RADAR_JAMMER_ON), 1);
	// This jammer was on when the option was switched off. Nobody controls it by the threats now,
	// so it stays on although the infrared missile is gone.
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_INFRA_RED_JAMMER_ON), 1);
}

// ---- weapon firing ----

TEST_F(FalxonAvionicsTest, TheLockDecidesWhichWeaponsFire)
{
	load({WEAPON_M230_30MM_ROUND, WEAPON_HYDRA70_M255, WEAPON_AGM114L_LONGBOW_HELLFIRE});
	// The gun and the rockets fire without a target and are held back only by NO_WEAPON. With lock
	// on after launch the Hellfire also leaves on NO_TARGET and MAX_RANGE. Without it those two
	// and SEEKER_LIMIT stop it, while NO_BORESIGHT and MIN_RANGE do not.
	struct
	{
		int weapon;
		int lock;
		int loal;
		int fires;
	} rows[] = {
		{WEAPON_M230_30MM_ROUND, WEAPON_LOCK_NO_ACQUIRE, 0, 1},
		{WEAPON_M230_30MM_ROUND, WEAPON_LOCK_NO_WEAPON, 0, 0},
		{WEAPON_HYDRA70_M255, WEAPON_LOCK_NO_TARGET, 0, 1},
		{WEAPON_HYDRA70_M255, WEAPON_LOCK_NO_WEAPON, 0, 0},
		{WEAPON_AGM114L_LONGBOW_HELLFIRE, WEAPON_LOCK_NO_TARGET, 1, 1},
		{WEAPON_AGM114L_LONGBOW_HELLFIRE, WEAPON_LOCK_MAX_RANGE, 1, 1},
		{WEAPON_AGM114L_LONGBOW_HELLFIRE, WEAPON_LOCK_NO_WEAPON, 1, 0},
		{WEAPON_AGM114L_LONGBOW_HELLFIRE, WEAPON_LOCK_NO_TARGET, 0, 0},
		{WEAPON_AGM114L_LONGBOW_HELLFIRE, WEAPON_LOCK_MAX_RANGE, 0, 0},
		{WEAPON_AGM114L_LONGBOW_HELLFIRE, WEAPON_LOCK_SEEKER_LIMIT, 0, 0},
		{WEAPON_AGM114L_LONGBOW_HELLFIRE, WEAPON_LOCK_NO_BORESIGHT, 0, 1},
		{WEAPON_AGM114L_LONGBOW_HELLFIRE, WEAPON_LOCK_MIN_RANGE, 0, 1},
		{WEAPON_AGM114L_LONGBOW_HELLFIRE, WEAPON_LOCK_VALID, 0, 1},
	};
	delta_time = 0.1f;
	for (const auto &row : rows)
	{
		select_gunship_weapon(row.weapon);
		set_local_entity_int_value(gunship, INT_TYPE_LOCK_ON_AFTER_LAUNCH, row.loal);
		// The lock is forced by hand. Only the firing step runs below, not the whole avionics
		// update, so nothing works out a new lock in between.
		weapon_lock_type = row.lock;
		const int before = rounds(row.weapon);
		// A weapon with a rate of fire shoots for as long as the trigger is held; the others take
		// one request for each press.
		if (weapon_database[row.weapon].rate_of_fire != 0.0f)
			fire_held = 1;
		else
			pending_fire_requests = 1;
		update_falxon_weapon_firing();
		fire_held = 0;
		// Asks only whether rounds left, not how many, because a held gun can fire several in one
		// update.
		EXPECT_EQ(before - rounds(row.weapon) > 0, row.fires != 0) << row.weapon << " lock " << row.lock << " loal " << row.loal;
		// The request is used up even when the lock refuses the shot, so a missile cannot leave by
		// itself once the lock improves.
		EXPECT_EQ(pending_fire_requests, 0);
		EXPECT_EQ(salvo_rounds_remaining, 0);
	}
}

TEST_F(FalxonAvionicsTest, TheStingerFiresOnlyOnALockAndSoundsTheLockTone)
{
	load({WEAPON_AIM92_STINGER});
	select_gunship_weapon(WEAPON_AIM92_STINGER);
	// The valid lock comes last, so the first two rows show that the tone has not sounded before
	// it.
	for (auto [lock, fires] : {std::pair{WEAPON_LOCK_MAX_RANGE, 0}, std::pair{WEAPON_LOCK_NO_TARGET, 0}, std::pair{WEAPON_LOCK_VALID, 1}})
	{
		weapon_lock_type = lock;
		const int before = rounds(WEAPON_AIM92_STINGER);
		pending_fire_requests = 1;
		update_falxon_weapon_firing();
		EXPECT_EQ(before - rounds(WEAPON_AIM92_STINGER), fires) << lock;
		EXPECT_EQ(sound_on(ENTITY_SUB_TYPE_EFFECT_SOUND_LOCK_ON_TONE), lock == WEAPON_LOCK_VALID);
	}
}

TEST_F(FalxonAvionicsTest, ThreePressesInOneUpdateLaunchTwoHellfires)
{
	load({WEAPON_AGM114K_HELLFIRE_II});
	select_gunship_weapon(WEAPON_AGM114K_HELLFIRE_II);
	weapon_lock_type = WEAPON_LOCK_VALID;
	const int before = rounds(WEAPON_AGM114K_HELLFIRE_II);
	// With at least three missiles on board, the limit of two comes from the update and not from
	// the stores.
	ASSERT_GE(before, 3);
	pending_fire_requests = 3;
	update_falxon_weapon_firing();
	EXPECT_EQ(before - rounds(WEAPON_AGM114K_HELLFIRE_II), 2);
	EXPECT_EQ(pending_fire_requests, 0);
	// The third press was dropped, not saved up: another update launches nothing more.
	update_falxon_weapon_firing();
	EXPECT_EQ(before - rounds(WEAPON_AGM114K_HELLFIRE_II), 2);
}

TEST_F(FalxonAvionicsTest, ARocketSalvoFiresTwoAnUpdateAndAllStopsWhenThePodsAreEmpty)
{
	load({WEAPON_HYDRA70_M255});
	select_gunship_weapon(WEAPON_HYDRA70_M255);
	weapon_lock_type = WEAPON_LOCK_NO_TARGET;
	rocket_salvo_size = 8;
	const int full = rounds(WEAPON_HYDRA70_M255);
	// Ten or more, so that the salvo of eight is not cut short and rockets are left for the second
	// half of the test.
	ASSERT_GE(full, 10);
	pending_fire_requests = 1;
	std::vector<int> fired;
	for (int i = 0; i < 6; i++)
	{
		const int before = rounds(WEAPON_HYDRA70_M255);
		update_falxon_weapon_firing();
		fired.push_back(before - rounds(WEAPON_HYDRA70_M255));
	}
	// One press starts the whole salvo: four updates fire two rockets each and then it ends by
	// itself.
	EXPECT_EQ(fired, (std::vector<int>{2, 2, 2, 2, 0, 0}));

	// all: two an update to the last rocket, then it ends with nothing launched from empty pods
	auto launched = [&] {
		// Counts the rocket entities on the gunship's launched list. Comparing this with the
		// rounds shows whether a rocket was created without a round to pay for it.
		int n = 0;
		for (entity *w = get_local_entity_first_child(gunship, LIST_TYPE_LAUNCHED_WEAPON); w; w = get_local_entity_child_succ(w, LIST_TYPE_LAUNCHED_WEAPON))
			n += get_local_entity_int_value(w, INT_TYPE_ENTITY_SUB_TYPE) == WEAPON_HYDRA70_M255;
		return n;
	};
	rocket_salvo_size = 1000;
	pending_fire_requests = 1;
	const int left = rounds(WEAPON_HYDRA70_M255);
	int updates = 0;
	// The cap on the updates ends the loop if firing stops with rockets left.
	while (rounds(WEAPON_HYDRA70_M255) > 0 && updates < 1000)
	{
		const int before = rounds(WEAPON_HYDRA70_M255);
		update_falxon_weapon_firing();
		EXPECT_EQ(before - rounds(WEAPON_HYDRA70_M255), before >= 2 ? 2 : before);
		updates++;
	}
	// Two an update and a last single one if the number is odd: 7 rockets would take 4 updates, 2,
	// 2, 2 and 1.
	EXPECT_EQ(updates, (left + 1) / 2);
	update_falxon_weapon_firing();
	EXPECT_EQ(salvo_rounds_remaining, 0);
	EXPECT_EQ(pending_fire_requests, 0);
	EXPECT_EQ(launched(), full);
	// a salvo still under way on empty pods (the rockets still selected) ends there
	select_gunship_weapon(WEAPON_HYDRA70_M255);
	salvo_rounds_remaining = 500;
	pending_fire_requests = 1;
	update_falxon_weapon_firing();
	EXPECT_EQ(launched(), full);
	EXPECT_EQ(salvo_rounds_remaining, 0);
	EXPECT_EQ(pending_fire_requests, 0);
}

TEST_F(FalxonAvionicsTest, TheSeekerCirclesAndTheTimeOfFlightIsTheFirstGuidedHellfires)
{
	delta_time = 0.25f;
	update_falxon_weapon_firing();
	float x, y;
	get_falxon_seeker_position(&x, &y);
	// The position is the sum of two circles, and the first update places it at time zero, where
	// both sines are 0 and the cosines add up to 0.125 + 0.25 = 0.375.
	EXPECT_FLOAT_EQ(x, 0.0f);
	EXPECT_FLOAT_EQ(y, 0.375f);
	update_falxon_weapon_firing();
	// A quarter of a second later the small circle has turned 45 degrees one way and the large one
	// 30 degrees the other: x is -0.088 + 0.125 = 0.037 and y is 0.088 + 0.217 = 0.305.
	EXPECT_NEAR(seeker_position.x, 0.125f * std::sin(-3.1415927f * 0.25f) + 0.25f * std::sin(2.0943951f * 0.25f), 1e-6);
	EXPECT_NEAR(seeker_position.y, 0.125f * std::cos(-3.1415927f * 0.25f) + 0.25f * std::cos(2.0943951f * 0.25f), 1e-6);

	EXPECT_EQ(get_falxon_missile_time_of_flight(), 0.0f);
	// 3000 along x and 4000 along z put the target 5000 away, which at a speed of 500 gives the 10
	// seconds expected below.
	entity *target = create_local_entity(ENTITY_TYPE_HELICOPTER, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, AIRCRAFT_AH64D_FALXON_LONGBOW,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, 2, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, (double)home.x + 3000.0, (double)home.y, (double)home.z + 4000.0,
		ENTITY_ATTR_END);
	// The rocket has a target and a speed, and would give 12.5 s if it counted. The time must stay
	// 0 because it is not a guided Hellfire.
	create_local_entity(ENTITY_TYPE_WEAPON, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, (int)WEAPON_HYDRA70_M255, ENTITY_ATTR_PARENT,
		LIST_TYPE_LAUNCHED_WEAPON, gunship, ENTITY_ATTR_PARENT, LIST_TYPE_TARGET, target, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, (double)home.x,
		(double)home.y, (double)home.z, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_VELOCITY, 400.0, ENTITY_ATTR_END);
	EXPECT_EQ(get_falxon_missile_time_of_flight(), 0.0f);
	entity *hellfire = create_local_entity(ENTITY_TYPE_WEAPON, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, (int)WEAPON_AGM114K_HELLFIRE_II,
		ENTITY_ATTR_PARENT, LIST_TYPE_LAUNCHED_WEAPON, gunship, ENTITY_ATTR_PARENT, LIST_TYPE_TARGET, target, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION,
		(double)home.x, (double)home.y, (double)home.z, ENTITY_ATTR_END);
	set_local_entity_float_value(hellfire, FLOAT_TYPE_VELOCITY, 500.0f);
	EXPECT_FLOAT_EQ(get_falxon_missile_time_of_flight(), 10.0f);
	// A missile without speed gives 0 in place of a division by zero.
	set_local_entity_float_value(hellfire, FLOAT_TYPE_VELOCITY, 0.0f);
	EXPECT_EQ(get_falxon_missile_time_of_flight(), 0.0f);
}
// ---- the sensor turret on the model ----

std::unique_ptr<demo_objects> falxon_objects;

struct FalxonOverDemoObjects : FalxonAvionicsTest
{
	// The objects are loaded once for the whole suite and shared by its tests, then released after
	// the last one.
	static void SetUpTestSuite() { falxon_objects = std::make_unique<demo_objects>(); }
	static void TearDownTestSuite() { falxon_objects.reset(); }
	void SetUp() override
	{
		// The objects must be ready before the base SetUp creates the gunship, whose 3D instance
		// comes from them.
		ASSERT_TRUE(falxon_objects && falxon_objects->ready);
		FalxonAvionicsTest::SetUp();
	}

	// Returns the first sub-object with the id, or null if the model has none.
	object_3d_sub_object_instance *sub_object(object_3d_instance *instance, int id)
	{
		object_3d_sub_object_search_data search;
		return find_sub_object_type(instance, id, 0, &search) ? search.result_sub_object : nullptr;
	}
};

TEST_F(FalxonOverDemoObjects, TheSensorSitsInTheNoseTurretAndTheTurretFollowsTheSensor)
{
	object_3d_instance *instance = static_cast<object_3d_instance *>(get_local_entity_ptr_value(gunship, PTR_TYPE_INSTANCE_3D_OBJECT));
	ASSERT_NE(instance, nullptr);
	ASSERT_NE(sub_object(instance, 11), nullptr);

	// the viewpoint moves from the gunship's position to the turret's, ahead of it
	viewpoint vp;
	get_eo_sensor_position(&vp);
	// The gunship was made with zero attitude, so ahead of it means a greater z.
	EXPECT_GT(vp.position.z, home.z + 1.0f);
	EXPECT_NEAR(vp.position.x, home.x, 0.5f);
	EXPECT_EQ(vp.attitude[2][2], get_local_entity_attitude_matrix_ptr(gunship)[2][2]);

	initialise_falxon_eo();
	eo.heading_offset = 0.5f;
	eo.pitch_offset = -0.25f;
	get_avionics_access_functions().animate_gunship_eo_turret(instance);
	// The turret takes the heading as it is, while the pitch goes to the part below it with the
	// sign turned: -0.25 on the sensor is 0.25 on the model.
	EXPECT_FLOAT_EQ(sub_object(instance, 11)->heading, 0.5f);
	object_3d_sub_object_search_data turret, head;
	ASSERT_TRUE(find_sub_object_type(instance, 11, 0, &turret));
	// Searches only beneath the turret found in the line above, so that search result has to be
	// valid first.
	ASSERT_TRUE(find_sub_object_type_below(&turret, 37, 0, &head));
	EXPECT_FLOAT_EQ(head.result_sub_object->pitch, 0.25f);
	// the pilot's sight follows his head, here looking ahead
	object_3d_sub_object_instance *sight = sub_object(instance, 10);
	ASSERT_NE(sight, nullptr);
	EXPECT_FLOAT_EQ(sight->heading, 0.0f);

	// a model without the sub-objects is left alone
	object_3d_instance *bare = create_object_3d_instance(get_local_entity_int_value(create_threat(THREAT_TYPE_INFRARED_MISSILE), INT_TYPE_OBJECT_3D_SHAPE));
	ASSERT_NE(bare, nullptr);
	animate_falxon_eo_turret(bare, 0.3f);
	destroy_object_3d_instance(bare);
}

// ---- the upfront display's picture ----

struct FalxonUpfrontPicture : graphics_fixture
{
	// Large enough for the 84 x 84 text area drawn from 20, 30, which ends at 104 and 114.
	void SetUp() override { open_display(128, 128); }
};

TEST_F(FalxonUpfrontPicture, FourGreenLinesTenPixelsApartInTheTextArea)
{
	// The lines are global and may hold text from an earlier test.
	std::memset(falxon_upfront_lines, 0, sizeof(falxon_upfront_lines));
	set_falxon_upfront_lines("MAIN ROTOR", "DAMAGED", "06:05:09", "FUEL 2500 LBS");
	// Drawing needs the screen unlocked and reading its pixels needs it locked, hence the pair
	// around the draw call.
	unlock_screen(main_screen);
	draw_falxon_upfront_display_on_panel(20.0f, 30.0f);
	ASSERT_EQ(lock_screen(main_screen), 1);
	// Writes the picture to a file if the variable names a path, for looking at by eye. The checks
	// do not depend on it.
	if (const char *path = std::getenv("FX_UPFRONT_PNG"))
	{
		std::vector<std::uint16_t> pixels;
		for (int y = 0; y < 128; y++)
			for (int x = 0; x < 128; x++)
				pixels.push_back(pixel(x, y));
		write_rgb_png(path, 128, 128, get_rgb_of_565_pixels(pixels));
	}
	const std::uint16_t green = convert_colour_to_pixel(make_colour(0, 255, 0, 255));
	int lit = 0, rows[4] = {};
	for (int y = 0; y < 128; y++)
		for (int x = 0; x < 128; x++)
		{
			if (!pixel(x, y))
				continue;
			lit++;
			EXPECT_EQ(pixel(x, y), green) << x << "," << y;
			// inside the text area of 84 x 84 from the origin
			EXPECT_GE(x, 20);
			EXPECT_LT(x, 20 + 84);
			EXPECT_GE(y, 30);
			EXPECT_LT(y, 30 + 84);
			const int line = (y - 30) / 10;
			if (line >= 0 && line < 4)
				rows[line]++;
		}
	EXPECT_GT(lit, 0);
	for (int line = 0; line < 4; line++)
		EXPECT_GT(rows[line], 0) << line;
	// the fuel line is the widest: 13 characters
	EXPECT_GT(rows[3], rows[1]);
}
TEST_F(FalxonUpfrontPicture, TheVirtualCockpitsTextureIsMadeOnFirstUseWithTheTextAtItsTopLeft)
{
	// This fixture does not derive from the avionics one, so the test has to install the texture
	// bank itself and remove it at the end.
	install_test_texture_bank();
	set_falxon_upfront_lines("TAIL ROTOR", "DAMAGED", "06:05:09", "FUEL 2500 LBS");
	unlock_screen(main_screen);
	EXPECT_TRUE(texture_surfaces.empty());
	draw_falxon_upfront_display_texture();
	ASSERT_EQ(texture_surfaces.count(FALXON_UPFRONT_TEXTURE_INDEX), 1u);
	const display_surface *surface = texture_surfaces[FALXON_UPFRONT_TEXTURE_INDEX];
	int lit_rows[4] = {}, lit_elsewhere = 0;
	// The rows of a surface lie pitch bytes apart, which can be more than the width needs. The
	// offset is therefore added in bytes before the pointer is read as 16-bit pixels.
	for (int y = 0; y < surface->height; y++)
		for (int x = 0; x < surface->width; x++)
			if (reinterpret_cast<const std::uint16_t *>(reinterpret_cast<const std::uint8_t *>(surface->pixels) + y * surface->pitch)[x])
			{
				// Four lines of 10 pixels in the 84 wide text area; a lit pixel anywhere else
				// would mean misplaced text.
				if (x < 84 && y < 40)
					lit_rows[y / 10]++;
				else
					lit_elsewhere++;
			}
	for (int n = 0; n < 4; n++)
		EXPECT_GT(lit_rows[n], 0) << n;
	EXPECT_EQ(lit_elsewhere, 0);
	// A second draw must reuse the texture, and drawing into it must leave the main screen the
	// active one again.
	draw_falxon_upfront_display_texture();
	EXPECT_EQ(texture_surfaces.size(), 1u);
	EXPECT_EQ(get_active_screen(), main_screen);
	// The display gives its texture back through the bank, so this has to come before the
	// functions are cleared.
	deinitialise_falxon_upfront_display();
	EXPECT_TRUE(texture_surfaces.empty());
	set_screen_texture_functions({});
	ASSERT_EQ(lock_screen(main_screen), 1);
}

}  // namespace
