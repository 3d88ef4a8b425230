// The helicopters' update pass: 100 AI helicopters flying circuits of waypoints over the
// demo map (its terrain and the generated objects, so the rotors have their parts). One
// iteration is one simulation update at 30 frames a second: each helicopter's server
// update (the AI flight with its terrain query, the rotor speed and sound levels) and
// its rotor animation as the draw pass runs it.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/3d/3d_objects.h"
#include "engine/platform/paths.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/entity/entity_types.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/global/game_state.h"
#include "source/misc/terrain_type_classes.h"
#include "tests/mobile/mobile_world.h"
#include "tests/support/demo_installation.h"

namespace {

constexpr int helicopter_count = 100;
constexpr int circuit_points = 8;

// Every waypoint of a circuit is reached within 100 m; the last leads back to the first.
int answer_circuit_waypoint(int, entity *waypoint, entity *helicopter, entity_argument_reader *args)
{
	// The argument is compared as a squared distance: 90 m arrives as 8100 and passes, 110 m
	// arrives as 12100 and leaves the waypoint unreached.
	if (read_entity_argument_float(args) > 100.0 * 100.0)
		return WAYPOINT_RESULT_NONE;
	if (get_local_entity_child_succ(waypoint, LIST_TYPE_WAYPOINT))
		return WAYPOINT_RESULT_REACHED;
	// The last waypoint has no successor, so the circuit closes here. The helicopter leaves its
	// old current-waypoint list before joining the first waypoint's, and its internal waypoint is
	// set to the same entity so that both agree.
	entity *first = get_local_entity_first_child(get_local_entity_parent(waypoint, LIST_TYPE_WAYPOINT), LIST_TYPE_WAYPOINT);
	delete_local_entity_from_parents_child_list(helicopter, LIST_TYPE_CURRENT_WAYPOINT);
	insert_local_entity_into_parents_child_list(helicopter, LIST_TYPE_CURRENT_WAYPOINT, first, nullptr);
	set_entity_internal_waypoint(helicopter, first);
	// The move to the first waypoint is already made, so the caller is not told that one was
	// reached.
	return WAYPOINT_RESULT_NONE;
}

struct helicopter_world
{
	std::string root;
	// Plain pointers: the entities belong to the entity system, and the destructor destroys them
	// through it.
	std::vector<entity *> helicopters;
	// Set only when the constructor runs to its end; an early return leaves it false for the
	// benchmark and the destructor to test.
	bool ready = false;

	helicopter_world()
	{
		std::string error;
		root = get_demo_installation(&error);
		// The data paths below begin with "..", so they depend on this being the current folder.
		if (root.empty() || chdir((root + "/fxdrask").c_str()) != 0)
		{
			std::fprintf(stderr, "no demo installation: %s\n", error.c_str());
			return;
		}
		platform_set_installation_root(root.c_str());
		load_3d_objects("..\\common\\3ddata\\3dobjs.bin", "..\\common\\3ddata\\3dobjs.pts", "..\\common\\3ddata\\3dobjs.tex",
			"..\\common\\3ddata\\3dobjdb.bin");
		if (!load_3d_terrain("..\\common\\maps\\map1\\terrain"))
			return;
		initialise_terrain_type_classes();
		set_comms_model(COMMS_MODEL_SERVER);
		set_comms_data_flow(0);
		set_entity_comms_packer(nullptr);
		// The dimensions come from the terrain map, which therefore has to be loaded first.
		set_map_dimensions(terrain_3d_map.columns, terrain_3d_map.rows, TERRAIN_3D_SECTOR_SIDE_LENGTH);
		initialise_entity_system(16384);
		install_mobile_world_types();
		overload_helicopter_functions();
		overload_helicopter_message_responses();
		// Stored after the type and helicopter set-up, so this answer replaces whatever they put
		// in the slot.
		fn_notify_local_entity[BAG_WAYPOINT][WAYPOINT_REACHED] = answer_circuit_waypoint;
		create_local_only_entities(0);
		create_mobile_world_sectors(1);
		gametype = GAME_TYPE_FREE_FLIGHT;
		// A fixed seed gives the same circuit centres on each run.
		set_random_seed(3);
		set_delta_time(1.0f / 30.0f);

		const int sub_types[] = {AIRCRAFT_AH64D_FALXON_LONGBOW, AIRCRAFT_MI28N_DRASK_B, AIRCRAFT_UH60_BLACK_HAWK, AIRCRAFT_MI24D_HIND, AIRCRAFT_CH47D_CHINOOK};
		for (int i = 0; i < helicopter_count; i++)
		{
			// A random value of 0 gives 0.2 of the map's width and 32767 gives 0.8, which keeps
			// the centres away from the edges.
			const float cx = (0.2f + 0.6f * (float)get_random_value() / 32767.0f) * terrain_3d_map.maximum_x;
			const float cz = (0.2f + 0.6f * (float)get_random_value() / 32767.0f) * terrain_3d_map.maximum_z;
			std::vector<vec3d> circuit;
			for (int k = 0; k < circuit_points; k++)
			{
				// Eight points lie 45 degrees apart on a circle of radius 1500; k = 2 gives x = cx
				// + 1500 and z = cz.
				const float a = (float)k * 2.0f * HC_PI / circuit_points;
				const float x = cx + 1500.0f * std::sin(a), z = cz + 1500.0f * std::cos(a);
				// Ground below zero counts as zero: -20 gives a height of 150, 40 gives 190.
				circuit.push_back({x, std::fmax(get_terrain_elevation(x, z, nullptr), 0.0f) + 150.0f, z});
			}
			entity *task = create_test_task(0, circuit);
			for (entity *wp = get_local_entity_first_child(task, LIST_TYPE_WAYPOINT); wp; wp = get_local_entity_child_succ(wp, LIST_TYPE_WAYPOINT))
				set_local_entity_float_value(wp, FLOAT_TYPE_VELOCITY, 50.0f);
			const vec3d p = circuit[0];
			// Sides alternate while the five types cycle, so ten helicopters cover each type on
			// both sides: i = 0 and i = 5 share a type but not a side.
			const int side = 1 + i % 2;
			entity *en = create_local_entity(ENTITY_TYPE_HELICOPTER, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, sub_types[i % 5],
				ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side, ENTITY_ATTR_INT_VALUE, INT_TYPE_OPERATIONAL_STATE, (int)OPERATIONAL_STATE_NAVIGATING,
				ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, p.x, p.y, p.z, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_MAIN_ROTOR_RPM, 90.0, ENTITY_ATTR_END);
			create_bag_child(BAG_WAYPOINT, LIST_TYPE_WAYPOINT, en);
			entity *first = get_local_entity_first_child(task, LIST_TYPE_WAYPOINT);
			// The helicopter is created at circuit[0], so it heads for the second waypoint; a
			// circuit needs at least two points.
			insert_local_entity_into_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT, get_local_entity_child_succ(first, LIST_TYPE_WAYPOINT), nullptr);
			set_entity_internal_waypoint(en, get_local_entity_child_succ(first, LIST_TYPE_WAYPOINT));
			helicopters.push_back(en);
		}
		ready = true;
	}

	// Runs after a failed load too, so entity teardown depends on ready, while the terrain and
	// objects are unloaded either way.
	~helicopter_world()
	{
		if (ready)
		{
			destroy_all_local_entities();
			destroy_local_only_entities();
			deinitialise_entity_system();
		}
		unload_3d_terrain();
		deinitialise_3d_objects();
		platform_set_installation_root(nullptr);
	}

	void update(void)
	{
		for (entity *en : helicopters)
		{
			update_server_helicopter(en);
			// Cleared before the animation so that each pass counts as a new frame.
			get_mobile_data(en)->flags &= ~(unsigned int)MOBILE_FLAG_DRAWN_ONCE_THIS_FRAME;
			animate_helicopter_main_rotors(en, 0);
			animate_helicopter_tail_rotors(en);
		}
	}
};

void BM_HelicopterUpdatePass(benchmark::State &state)
{
	helicopter_world world;
	if (!world.ready)
	{
		state.SkipWithError("the demo installation's map could not be loaded");
		return;
	}
	// 300 updates of 1/30 s are 10 simulated seconds, run outside the timing.
	for (int i = 0; i < 300; i++)   // into their circuits
		world.update();
	for (auto _ : state)
		world.update();
	// Counted after the timed loop, as a check that the helicopters are really moving: each one
	// faster than 10 adds 1.
	int flying = 0;
	for (entity *en : world.helicopters)
		flying += get_local_entity_float_value(en, FLOAT_TYPE_VELOCITY) > 10.0f;
	state.counters["flying"] = flying;
	// The inverted rate is time per helicopter: a pass of 200 microseconds over 100 helicopters
	// comes to 2 microseconds each.
	state.counters["per_helicopter_us"] = benchmark::Counter((double)helicopter_count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_HelicopterUpdatePass)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
