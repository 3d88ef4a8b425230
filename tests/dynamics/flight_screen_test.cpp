// A flight started the way the flight screen starts one, in the whole two-thread shell,
// over the demo map: the player's gunship (the tests' stand-in helicopter with the
// generated gunship's 3D object) stands on the ground with its engines off; a key
// starts them, a virtual joystick's throttle lifts it off, its rudder turns it, and it
// comes down again and lands.

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/3d/3d_objects.h"
#include "engine/input/devices.h"
#include "engine/input/joystick.h"
#include "engine/platform/paths.h"
#include "engine/platform/scan_codes.h"
#include "engine/platform/testing/testing.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/entity/entity_types.h"
#include "source/entity/mobile/aircraft/aircraft.h"
#include "source/entity/system/en_main.h"
#include "source/flight/flight.h"
#include "source/global/comms_model.h"
#include "source/global/game_state.h"
#include "source/global_options.h"
#include "source/misc/terrain_type_classes.h"
#include "source/options.h"
#include "source/ui_menu/front_end.h"
#include "source/update/update.h"
#include "tests/dynamics/dynamics_world.h"
#include "tests/game/front_end_pictures.h"
#include "tests/support/demo_installation.h"
#include "tests/support/shell_runner.h"
#include "tests/ui/ui_fixture.h"

namespace
{

// SDL axis values of a control position: the engine's axis is -10000 .. 10000.
int sdl_axis(float engine_value)
{
	// Full deflection, 10000, gives 32767, and 3000 gives 9830; rounding to nearest keeps both
	// directions symmetrical.
	return (int)std::lround(engine_value * 32767.0f / 10000.0f);
}

// The throttle axis value for a collective (collective = 60 + axis x 0.006).
int throttle_for(float collective)
{
	// Inverts the formula above: collective 60 is the centred axis, 0 gives -10000 and so -32767,
	// and 69 gives 1500. Collectives from 0 to 120 span the whole axis.
	return sdl_axis((collective - 60.0f) / 0.006f);
}

// Shared by the callbacks, which take no arguments, and the test body, which clears it before the
// run and checks it afterwards.
struct scripted_flight
{
	entity *gunship;
	int stick;
	float time;
	// Step of script_pilot, from 0 to 8; 8 is reached only by landing and then waiting.
	int phase;
	float ground;            // the gunship's height on the ground before take-off
	float highest;
	float heading_before_turn, heading_after_turn;
	// Stays 0 if the gunship does not land.
	float landed_time;
	int engines_started;
	int landed_at_end, alive_at_end, damage_at_end;
	// The clearance is the aircraft type's centre of gravity height above the ground; the lowest
	// wheel is measured against the terrain beneath that wheel.
	float height_at_end, ground_at_end, clearance, lowest_wheel;
	vec3d start, end;
} flight;

// Seconds on flight.time, which starts with the flight dynamics: a climb of 10 s, a turn of 5 s,
// then 4 s with the rudder centred before the descent.
const float take_off = 21.0f, turn = 31.0f, level = 36.0f, descend = 40.0f;

vec3d gunship_position(void)
{
	vec3d p;
	get_local_entity_vec3d(flight.gunship, VEC3D_TYPE_POSITION, &p);
	return p;
}

// The helicopter's server update for the player's gunship.
void fly_player_gunship(void)
{
	// Runs on the first update only. Until then script_pilot returns early, so its clock does not
	// start before the model exists.
	if (!current_flight_dynamics)
	{
		// the player's gunship is set once the flight's key sets stand
		initialise_flight_dynamics(flight.gunship);
		// Press and release are injected together, so the key is not left held down.
		platform_inject_key(KEY_R, 1);
		platform_inject_key(KEY_R, 0);
	}
	// The flight model is not stepped while the auto pilot is on, but fuel consumption is updated
	// either way.
	if (!get_dynamics_auto_pilot())
		update_flight_dynamics();
	update_dynamics_fuel_consumption();
}

// The pilot, once a simulation update, by the clock of the flight.
void script_pilot(void)
{
	if (!current_flight_dynamics)
		return;
	flight.time += delta_time;
	const dynamics_record *d = current_flight_dynamics;
	const vec3d p = gunship_position();
	flight.highest = std::fmax(flight.highest, p.y);
	// Latched, so a later shutdown does not undo it.
	if (!flight.engines_started && !(d->flags & DYNAMICS_FLAG_ENGINES_SHUT_DOWN))
		flight.engines_started = 1;

	// At most one phase is left per update. Each change of an axis is injected once and holds
	// until the next injection.
	switch (flight.phase)
	{
		case 0:   // rotor spin-up on the ground, collective down
			platform_inject_joystick_axis(flight.stick, 2, throttle_for(0.0f));
			flight.phase = 1;
			break;
		case 1:
			if (flight.time >= take_off)
			{
				// Taken before the throttle opens, as the base against which the climb is
				// measured.
				flight.ground = p.y;
				platform_inject_joystick_axis(flight.stick, 2, throttle_for(90.0f));
				flight.phase = 2;
			}
			break;
		case 2:
			if (flight.time >= turn)
			{
				// The heading is read before the rudder moves, and again at the end of the turn
				// before it is centred, so the difference covers just the turn. Collective comes
				// down from 90 to 69 at the same moment.
				flight.heading_before_turn = d->heading.value;
				platform_inject_joystick_axis(flight.stick, 2, throttle_for(69.0f));
				platform_inject_joystick_axis(flight.stick, 5, sdl_axis(3000.0f));
				flight.phase = 3;
			}
			break;
		case 3:
			if (flight.time >= level)
			{
				flight.heading_after_turn = d->heading.value;
				platform_inject_joystick_axis(flight.stick, 5, 0);
				flight.phase = 4;
			}
			break;
		case 4:
			if (flight.time >= descend)
			{
				// Collective 42 is an axis value of -3000, below centre, for the descent.
				platform_inject_joystick_axis(flight.stick, 2, throttle_for(42.0f));
				flight.phase = 5;
			}
			break;
		case 5:   // the last 30 m gently
			// Goes by height above the terrain instead of the clock, so the slower descent begins
			// at the same height however high the climb went.
			if (d->radar_altitude.value < 30.0f)
			{
				platform_inject_joystick_axis(flight.stick, 2, throttle_for(52.0f));
				flight.phase = 6;
			}
			break;
		case 6:
			if (get_local_entity_int_value(flight.gunship, INT_TYPE_LANDED))
			{
				platform_inject_joystick_axis(flight.stick, 2, throttle_for(0.0f));
				flight.landed_time = flight.time;
				flight.phase = 7;
			}
			break;
		case 7:
			// Three seconds with the collective down let the gunship settle before it is measured.
			// Phase 8 is picked up by the check after the switch in the same update.
			if (flight.time >= flight.landed_time + 3.0f)
				flight.phase = 8;
			break;
		default:
			break;
	}
	// A finished landing, 200 s on the clock or the gunship's death ends the flight. The time
	// limit keeps a landing that does not come from running on for ever; the phase then stays
	// below 8, which the test checks.
	if (flight.phase == 8 || flight.time > 200.0f || !get_local_entity_int_value(flight.gunship, INT_TYPE_ALIVE))
	{
		flight.landed_at_end = get_local_entity_int_value(flight.gunship, INT_TYPE_LANDED);
		flight.alive_at_end = get_local_entity_int_value(flight.gunship, INT_TYPE_ALIVE);
		flight.damage_at_end = d->damage;
		flight.height_at_end = p.y;
		terrain_point_data data = {};
		flight.ground_at_end = get_terrain_elevation(p.x, p.z, &data);
		// Starts above any real height so that the first wheel replaces it; with no collision
		// points it would stay and fail the test.
		flight.lowest_wheel = 1e9f;
		for (int i = 0; i < d->number_of_fixed_collision_points; i++)
		{
			const vec3d &w = d->fixed_collision_points[i].world_position;
			flight.lowest_wheel = std::fmin(flight.lowest_wheel, w.y - get_terrain_elevation(w.x, w.z, &data));
		}
		flight.end = p;
		flight_exit_flag = 1;
	}
}

void draw_nothing(void)
{
}

// Searches outwards from the middle of the map in rings 256 apart, with 26 directions a quarter
// radian apart, and returns the first level place, so the same map gives the same spot.
vec3d find_level_ground(void)
{
	const float middle_x = terrain_3d_map.maximum_x * 0.5f, middle_z = terrain_3d_map.maximum_z * 0.5f;
	terrain_point_data data = {};
	for (float r = 0.0f; r < 20000.0f; r += 256.0f)
		for (float a = 0.0f; a < 6.2832f; a += 0.25f)
		{
			const float x = middle_x + r * std::sin(a), z = middle_z + r * std::cos(a);
			if (!check_terrain_position_on_map(x, z))
				continue;
			const float h = get_terrain_elevation(x, z, &data);
			// Ground at height 5 or lower is refused outright. The loops then compare a 7 x 7
			// grid, 60 on a side, with the centre and stop at the first point that differs by 0.05
			// or more.
			bool level = h > 5.0f;
			for (float dx = -30.0f; dx <= 30.0f && level; dx += 10.0f)
				for (float dz = -30.0f; dz <= 30.0f && level; dz += 10.0f)
					level = std::fabs(get_terrain_elevation(x + dx, z + dz, &data) - h) < 0.05f;
			if (level)
				return {x, h, z};
		}
	// If no place qualifies, the middle of the map is used whether level or not.
	return {middle_x, get_terrain_elevation(middle_x, middle_z, &data), middle_z};
}

// What a campaign would give the flight: the map, the objects and the player's gunship.
void start_flight_with_gunship(void)
{
	// Terrain comes first: the map dimensions and the search for level ground both read it.
	load_3d_terrain("..\\common\\maps\\map1\\terrain");
	load_3d_objects("..\\common\\3ddata\\3dobjs.bin", "..\\common\\3ddata\\3dobjs.pts", "..\\common\\3ddata\\3dobjs.tex", "..\\common\\3ddata\\3dobjdb.bin");
	set_map_dimensions(terrain_3d_map.columns, terrain_3d_map.rows, 2048);
	initialise_terrain_type_classes();
	initialise_entity_system(32768);
	install_mobile_world_types();
	install_stand_in_helicopter();
	create_local_only_entities(0);
	create_mobile_world_sectors(1);
	const vec3d ground = find_level_ground();
	const float clearance = aircraft_database[AIRCRAFT_AH64D_FALXON_LONGBOW].centre_of_gravity_to_ground_distance;
	flight.clearance = clearance;
	// Raised by the clearance because the entity's position is its centre of gravity, not its
	// wheels.
	flight.start = {ground.x, ground.y + clearance, ground.z};
	flight.gunship = create_stand_in_gunship(flight.start, 1);
	register_update_function(fly_player_gunship, 0.0f, 0.0f);
	// Static, because its address is handed over and must stay valid after this function returns.
	static const flight_view_functions view = {nullptr, nullptr, script_pilot, draw_nothing, nullptr};
	set_flight_view_functions(&view);
}

void fly_from_the_flight_screen(void)
{
	std::string error;
	// The folder above the current one takes the installation, since the data paths begin with
	// "..".
	const std::string root = std::filesystem::current_path().parent_path().string();
	ASSERT_TRUE(copy_demo_installation(root, {"objects", "terrain"}, &error)) << error;
	platform_clear_path_cache();

	initialise_memory_blocks();
	ASSERT_EQ(initialise_graphics_system(nullptr), 1);
	ASSERT_EQ(set_display_resolution(640, 480, 16, WINDOW_STATUS_WINDOWED), 1);
	set_active_screen(main_screen);
	initialise_event_sets();
	initialise_ui_fonts();
	const std::vector<std::uint8_t> font_sheet = make_test_font_sheet(10, 20, 0xffff);
	create_ui_font(font_sheet.data(), 0);
	create_ui_font(font_sheet.data(), 1);
	initialise_ui_manager(UI_DEFAULT_OBJECT_COUNT);
	fake_front_end_pictures pictures;
	pictures.put({{GRAPHICS_FOLDER_UI_FALXON, "LOADING"}, {GRAPHICS_FOLDER_UI_DRASK, "LOADING"}, {GRAPHICS_FOLDER_UI_FALXON, "DEMO"}});

	// The stick is attached before the joysticks are initialised, so that it is among the devices
	// counted there.
	flight.stick = platform_inject_attach_joystick("Test Stick", 8, 8, 1);
	ASSERT_GE(flight.stick, 0);
	initialise_input_devices(INPUT_MODE_DIRECT_INPUT);
	initialise_joysticks();
	ASSERT_EQ(number_of_joystick_devices, 1);

	set_global_options_defaults();
	global_options.gunship_type = 0;
	global_options.player_side = 1;
	global_options.cyclic_input = 2;
	global_options.collective_input = 5;
	global_options.pedal_input = 4;
	global_options.joystick_device_index = 0;
	command_line.command_line_max_frame_rate = 1000;
	set_comms_model(COMMS_MODEL_SERVER);
	set_fixed_frame_rate(30.0f);

	create_flight_screen();
	// Must be set before the screen is pushed, as the screen's start calls it.
	set_flight_start_function(start_flight_with_gunship);
	push_empty_event_set();
	gametype = GAME_TYPE_FREE_FLIGHT;
	// The cleanup follows directly, so the flight has to be over when this call returns;
	// script_pilot ends it through flight_exit_flag.
	push_ui_screen(flight_screen);

	set_flight_start_function(nullptr);
	set_flight_view_functions(nullptr);
	// The callback uses the gunship, so it is withdrawn before the dynamics and the entities are
	// destroyed.
	unregister_update_function(fly_player_gunship);
	deinitialise_flight_dynamics();
	clear_fixed_frame_rate();
	destroy_all_local_entities();
	destroy_local_only_entities();
	deinitialise_entity_system();
	unload_3d_terrain();
	deinitialise_3d_objects();
	pictures.take_away();
}

TEST(FlightScreen, AJoystickLiftsTheGunshipOffTurnsItAndLandsIt)
{
	// Clears what an earlier run in the same process left, such as a phase of 8.
	flight = {};
	ASSERT_EQ(run_in_shell(fly_from_the_flight_screen), 0);
	std::printf("from (%.0f, %.1f, %.0f) highest %.1f, heading %.3f -> %.3f, landed %d at %.1f s at (%.0f, %.1f, %.0f) over ground at %.1f, damage %d\n",
		flight.start.x, flight.ground, flight.start.z, flight.highest, flight.heading_before_turn, flight.heading_after_turn, flight.landed_at_end,
		flight.landed_time, flight.end.x, flight.end.y, flight.end.z, flight.ground_at_end, flight.damage_at_end);
	EXPECT_EQ(flight.engines_started, 1) << "the R key";
	EXPECT_GT(flight.highest, flight.ground + 40.0f) << "it lifted off and climbed";
	EXPECT_GT(std::fabs(flight.heading_after_turn - flight.heading_before_turn), 0.3f) << "the rudder turned it";
	// A timeout or a crash on the way ends the flight with a lower phase.
	EXPECT_EQ(flight.phase, 8) << "it came down and stood on the ground";
	EXPECT_EQ(flight.landed_at_end, 1);
	EXPECT_EQ(flight.alive_at_end, 1);
	EXPECT_EQ(flight.damage_at_end, 1);
	// Checks the wheels against the ground under them, while the next but one check compares the
	// height of the body.
	EXPECT_NEAR(flight.lowest_wheel, 0.0f, 0.3f) << "standing on the ground";
	EXPECT_LT(flight.height_at_end - flight.ground_at_end, flight.clearance + 4.0f);
}

}  // namespace
