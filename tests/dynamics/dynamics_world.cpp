// The flight model's test world (dynamics_world.h).

#include "tests/dynamics/dynamics_world.h"

#include <unistd.h>

#include <map>

#include "engine/3d/3d_objects.h"
#include "engine/input/events.h"
#include "engine/platform/paths.h"
#include "engine/system/memory.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_types.h"
#include "source/entity/entity_types.h"
#include "source/entity/system/operational_states.h"
#include "source/entity/system/en_main.h"
#include "source/global/comms_model.h"
#include "source/global/game_state.h"
#include "source/global_options.h"
#include "source/misc/terrain_type_classes.h"

namespace
{
// Builds and tears down the world in which the flight model runs under test. SetUp brings up
// options, terrain and the entity system, then installs accessors that route an aircraft's rotor,
// auto pilot and damage attributes into this map, keyed by entity index. A test then calls fly,
// which creates the gunship and sets up its flight dynamics, and run_frames, which steps the
// model. The model and the tests thus meet in the same state: what one writes through the entity
// system, the other reads through get_stand_in_state.
std::map<int, stand_in_helicopter_state> states;

// The default case stands for FLOAT_TYPE_TAIL_ROTOR_RPM, the one installed type without a case of
// its own. A float type added to the list in install_stand_in_helicopter needs a case here and in
// the setter, or it shares the tail rotor's value.
float get_stand_in_float(entity *en, int t)
{
	stand_in_helicopter_state &s = get_stand_in_state(en);
	switch (t)
	{
		case FLOAT_TYPE_MAIN_ROTOR_RPM: return s.main_rotor_rpm;
		case FLOAT_TYPE_MAIN_ROTOR_PITCH: return s.main_rotor_pitch;
		case FLOAT_TYPE_MAIN_ROTOR_ROLL: return s.main_rotor_roll;
		case FLOAT_TYPE_MAIN_ROTOR_BLADE_CONING_ANGLE: return s.main_rotor_coning;
		default: return s.tail_rotor_rpm;
	}
}

void set_stand_in_float(entity *en, int t, float value)
{
	stand_in_helicopter_state &s = get_stand_in_state(en);
	switch (t)
	{
		case FLOAT_TYPE_MAIN_ROTOR_RPM: s.main_rotor_rpm = value; break;
		case FLOAT_TYPE_MAIN_ROTOR_PITCH: s.main_rotor_pitch = value; break;
		case FLOAT_TYPE_MAIN_ROTOR_ROLL: s.main_rotor_roll = value; break;
		case FLOAT_TYPE_MAIN_ROTOR_BLADE_CONING_ANGLE: s.main_rotor_coning = value; break;
		default: s.tail_rotor_rpm = value; break;
	}
}

// As with the floats, the last installed type, INT_TYPE_TAIL_ROTOR_DAMAGED, is served by the
// default case.
int get_stand_in_int(entity *en, int t)
{
	stand_in_helicopter_state &s = get_stand_in_state(en);
	switch (t)
	{
		case INT_TYPE_AUTO_PILOT: return s.auto_pilot;
		case INT_TYPE_MAIN_ROTOR_DAMAGED: return s.main_rotor_damaged;
		default: return s.tail_rotor_damaged;
	}
}

void set_stand_in_int(entity *en, int t, int value)
{
	stand_in_helicopter_state &s = get_stand_in_state(en);
	switch (t)
	{
		case INT_TYPE_AUTO_PILOT: s.auto_pilot = value; break;
		case INT_TYPE_MAIN_ROTOR_DAMAGED: s.main_rotor_damaged = value; break;
		default: s.tail_rotor_damaged = value; break;
	}
}

// Clears the alive flag and leaves the entity in place, so its state can still be read after the
// kill. The count rises on every call, also for a gunship already dead, which lets a test tell one
// kill from several.
void kill_stand_in(entity *en)
{
	get_aircraft_data(en)->mob.flags &= ~MOBILE_FLAG_ALIVE;
	get_stand_in_state(en).kills++;
}

dynamics_collision_point make_point(int type, vec3d position)
{
	dynamics_collision_point p = {};
	p.type = type;
	p.model_position = position;
	return p;
}
}

stand_in_helicopter_state &get_stand_in_state(entity *en)
{
	// The lookup creates an entry with all fields zero for an index seen for the first time, so no
	// separate registration is needed. References stay valid while other entries are added, until
	// the map is cleared.
	return states[get_local_entity_index(en)];
}

void install_stand_in_helicopter(void)
{
	const int type = TEST_AIRCRAFT_TYPE;
	for (int t : {FLOAT_TYPE_MAIN_ROTOR_RPM, FLOAT_TYPE_MAIN_ROTOR_PITCH, FLOAT_TYPE_MAIN_ROTOR_ROLL, FLOAT_TYPE_MAIN_ROTOR_BLADE_CONING_ANGLE,
			 FLOAT_TYPE_TAIL_ROTOR_RPM})
	{
		fn_get_local_entity_float_value[type][t] = get_stand_in_float;
		fn_set_local_entity_float_value[type][t] = set_stand_in_float;
	}
	for (int t : {INT_TYPE_AUTO_PILOT, INT_TYPE_MAIN_ROTOR_DAMAGED, INT_TYPE_TAIL_ROTOR_DAMAGED})
	{
		fn_get_local_entity_int_value[type][t] = get_stand_in_int;
		fn_set_local_entity_int_value[type][t] = set_stand_in_int;
		install_client_server_int_value(type, t);
	}
	install_client_server_int_value(type, INT_TYPE_OPERATIONAL_STATE);
	// Both comms models get the same kill, so the outcome does not depend on which one is set.
	fn_kill_client_server_entity[type][COMMS_MODEL_SERVER] = kill_stand_in;
	fn_kill_client_server_entity[type][COMMS_MODEL_CLIENT] = kill_stand_in;
	// Entity indices recur from test to test; without this a new gunship could start with the
	// rotor speed or kill count of an earlier one.
	states.clear();
}

entity *create_stand_in_gunship(const vec3d &position, int landed)
{
	entity *en = create_test_aircraft(AIRCRAFT_AH64D_FALXON_LONGBOW, position, 1, nullptr);
	set_local_entity_int_value(en, INT_TYPE_PLAYER, 1);
	// With landed zero the operational state stays as create_test_aircraft left it.
	if (landed)
		set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_LANDED);
	return en;
}

void set_stand_in_collision_points(void)
{
	// Needs flight dynamics already initialised, since the record is written through without a
	// check.
	dynamics_record *d = current_flight_dynamics;
	deinitialise_dynamics_collision_points();
	const dynamics_collision_point fixed[4] = {make_point(DYNAMICS_COLLISION_POINT_WHEEL, {-1.0f, -1.5f, 2.0f}),
		make_point(DYNAMICS_COLLISION_POINT_WHEEL, {1.0f, -1.5f, 2.0f}), make_point(DYNAMICS_COLLISION_POINT_WHEEL, {-1.0f, -1.5f, -2.0f}),
		make_point(DYNAMICS_COLLISION_POINT_WHEEL, {1.0f, -1.5f, -2.0f})};
	const dynamics_collision_point rotor[2] = {make_point(DYNAMICS_COLLISION_POINT_MAIN_ROTOR, {0.0f, 1.0f, 7.0f}),
		make_point(DYNAMICS_COLLISION_POINT_TAIL_ROTOR, {0.0f, 0.5f, -8.0f})};
	// Gives the current and the previous points a block each, filled with the same values, so the
	// two can change independently from an equal start.
	auto copy = [](const dynamics_collision_point *points, int count, dynamics_collision_point **to, dynamics_collision_point **previous) {
		const int size = (int)sizeof(dynamics_collision_point) * count;
		*to = static_cast<dynamics_collision_point *>(allocate_general_memory_block(size));
		*previous = static_cast<dynamics_collision_point *>(allocate_general_memory_block(size));
		for (int i = 0; i < count; i++)
			(*to)[i] = (*previous)[i] = points[i];
	};
	copy(fixed, 4, &d->fixed_collision_points, &d->fixed_collision_points_previous);
	copy(rotor, 2, &d->rotor_collision_points, &d->rotor_collision_points_previous);
	// These counts must match the array sizes above: loops over the points run up to them.
	d->number_of_fixed_collision_points = 4;
	d->number_of_rotor_collision_points = 2;
}

void DynamicsTest::SetUp()
{
	terrain_fixture::SetUp();
	set_global_options_defaults();
	global_options.gunship_type = 0;
	global_options.player_side = 1;
	global_options.cyclic_input = 1;
	global_options.collective_input = 1;
	global_options.pedal_input = 1;
	global_options.joystick_device_index = -1;
	initialise_terrain_type_classes();
	initialise_event_sets();
	push_empty_event_set();
	// The root is read here, so a test that wants the installation has to set it before SetUp
	// runs.
	if (installation_root.empty())
		load_flat_map(0);
	else
	{
		// The data paths below begin with "..", so they resolve only from a folder beside
		// "common". A failed assertion leaves SetUp at once; the test body is then skipped, but
		// TearDown still runs.
		ASSERT_EQ(chdir((installation_root + "/fxdrask").c_str()), 0);
		platform_set_installation_root(installation_root.c_str());
		ASSERT_EQ(load_3d_terrain("..\\common\\maps\\map1\\terrain"), 1);
		load_3d_objects("..\\common\\3ddata\\3dobjs.bin", "..\\common\\3ddata\\3dobjs.pts", "..\\common\\3ddata\\3dobjs.tex",
			"..\\common\\3ddata\\3dobjdb.bin");
	}
	set_comms_model(COMMS_MODEL_SERVER);
	set_comms_data_flow(0);
	set_entity_comms_packer(nullptr);
	// The dimensions come from the loaded terrain, so either branch above must have run first.
	set_map_dimensions(terrain_3d_map.columns, terrain_3d_map.rows, 2048);
	initialise_entity_system(32768);
	install_mobile_world_types();
	install_stand_in_helicopter();
	create_local_only_entities(0);
	create_mobile_world_sectors(1);
	gametype = GAME_TYPE_FREE_FLIGHT;
	// A fixed seed makes random draws repeat from run to run.
	set_random_seed(1);
	set_delta_time(1.0f / 30.0f);
}

void DynamicsTest::TearDown()
{
	// The flight model goes first, while the gunship it works on still exists.
	deinitialise_flight_dynamics();
	session_entity = nullptr;
	destroy_all_local_entities();
	destroy_local_only_entities();
	deinitialise_entity_system();
	pop_event_sets_to_empty_set();
	deinitialise_event_sets();
	unload_3d_terrain();
	// The flat map loads no 3D objects, so there may be nothing to release.
	if (get_3d_objects_initialised())
		deinitialise_3d_objects();
	set_global_options_defaults();
	gametype = 0;
	terrain_fixture::TearDown();
}

// Drops the terrain already loaded, so a test can call this again after SetUp to change the
// height.
void DynamicsTest::load_flat_map(int height)
{
	unload_3d_terrain();
	test_terrain_map map;
	map.columns = map.rows = 6;
	for (int i = 0; i < 36; i++)
		map.sectors.push_back(make_flat_terrain_sector(TERRAIN_TYPE_LAND, height));
	load(map);
}

void DynamicsTest::load_sloped_map(int height, int rise)
{
	unload_3d_terrain();
	test_terrain_map map;
	map.columns = map.rows = 6;
	test_terrain_sector sector = make_flat_terrain_sector(TERRAIN_TYPE_LAND, height);
	// Points at z = 0 keep their height and those beyond it get the full rise. With height 100 and
	// rise 50 the maximum becomes 150 and the centre 125. The maximum holds only for a rise of
	// zero or more, and an odd rise is halved downwards.
	for (test_terrain_point &point : sector.points)
		if (point.z > 0)
			point.height += rise;
	sector.maximum_height = height + rise;
	sector.centre_height = height + rise / 2;
	for (int i = 0; i < 36; i++)
		map.sectors.push_back(sector);
	load(map);
}

void DynamicsTest::fly(const vec3d &position, int landed)
{
	gunship = create_stand_in_gunship(position, landed);
	initialise_flight_dynamics(gunship);
	// Without an installation there are no 3D objects loaded, so the tests' own points are put in
	// after the dynamics record exists.
	if (installation_root.empty() && current_flight_dynamics)
		set_stand_in_collision_points();
}

void DynamicsTest::run_frames(int n, float frame_time)
{
	// The frame time stays in force after the loop, for later calls that read it.
	set_delta_time(frame_time);
	for (int i = 0; i < n; i++)
		update_flight_dynamics();
}
