// One frame of the flight model at 30 frames a second (two sub-steps with every force
// term the options allow, the force integration, then the collision update against the
// terrain, the vehicles parked around the gunship and the trees) for the player's
// gunship hovering 20 m over the demo map, and the same frame for a gunship standing on
// the ground among the vehicles.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <string>

#include "engine/3d/3d_objects.h"
#include "engine/input/events.h"
#include "engine/platform/paths.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/entity/entity_types.h"
#include "source/entity/system/en_main.h"
#include "source/global/comms_model.h"
#include "source/global/game_state.h"
#include "source/global_options.h"
#include "source/misc/terrain_type_classes.h"
#include "tests/dynamics/dynamics_world.h"
#include "tests/support/demo_installation.h"
#include "tests/support/test_support.h"

namespace {

temporary_folder *root;
vec3d ground;

bool load_world(void)
{
	static int loaded = -1;
	if (loaded >= 0)
		return loaded == 1;
	loaded = 0;
	root = new temporary_folder;
	std::string error;
	if (!copy_demo_installation(root->path, {"terrain", "objects"}, &error) || chdir(root->file("fxdrask").c_str()) != 0)
		return false;
	platform_set_installation_root(root->path.c_str());
	if (load_3d_terrain("..\\common\\maps\\map1\\terrain") != 1)
		return false;
	load_3d_objects("..\\common\\3ddata\\3dobjs.bin", "..\\common\\3ddata\\3dobjs.pts", "..\\common\\3ddata\\3dobjs.tex", "..\\common\\3ddata\\3dobjdb.bin");
	initialise_terrain_type_classes();
	initialise_events();
	initialise_event_sets();
	push_empty_event_set();
	set_global_options_defaults();
	global_options.gunship_type = 0;
	global_options.player_side = 1;
	// every option the model reads
	global_options.option_flags |= GLOBAL_OPTION_DYNAMICS_OPTIONS_MASK & ~(1u << 15);
	set_comms_model(COMMS_MODEL_SERVER);
	set_comms_data_flow(0);
	set_entity_comms_packer(nullptr);
	set_map_dimensions(terrain_3d_map.columns, terrain_3d_map.rows, 2048);
	initialise_entity_system(32768);
	install_mobile_world_types();
	install_stand_in_helicopter();
	create_local_only_entities(0);
	create_mobile_world_sectors(1);
	gametype = GAME_TYPE_FREE_FLIGHT;

	terrain_point_data data = {};
	ground = {terrain_3d_map.maximum_x * 0.5f, 0.0f, terrain_3d_map.maximum_z * 0.5f};
	ground.y = get_terrain_elevation(ground.x, ground.z, &data);
	for (int i = 0; i < 12; i++)
	{
		const float a = (float)i * 0.5236f;
		const float x = ground.x + 12.0f * std::sin(a), z = ground.z + 12.0f * std::cos(a);
		create_test_vehicle({x, get_terrain_elevation(x, z, &data), z}, 2, nullptr);
	}
	loaded = 1;
	return true;
}

void run_frames(benchmark::State &state, float height, int landed)
{
	if (!load_world())
	{
		state.SkipWithError("no demo installation");
		return;
	}
	entity *gunship = create_stand_in_gunship({ground.x, ground.y + height, ground.z}, landed);
	initialise_flight_dynamics(gunship);
	set_dynamics_auto_pilot(0);
	dynamics_record *d = current_flight_dynamics;
	d->collective.value = 60.0f;
	if (!landed)
		toggle_dynamics_hover_hold();
	set_delta_time(1.0f / 30.0f);
	for (int i = 0; i < 30; i++)
		update_flight_dynamics();
	const dynamics_record settled = *d;
	int frames = 0;
	for (auto _ : state)
	{
		update_flight_dynamics();
		// back to the settled state now and then (a few copies), so that the gunship stays
		if ((++frames & 255) == 0)
		{
			for (int axis = 0; axis < 3; axis++)
				d->position[axis] = settled.position[axis];
			d->world_velocity = settled.world_velocity;
			d->body_velocity = settled.body_velocity;
		}
	}
	deinitialise_flight_dynamics();
	destroy_local_entity(gunship);
	state.counters["frames_per_second"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}

void BM_FrameHoveringAmongVehicles(benchmark::State &state)
{
	run_frames(state, 20.0f, 0);
}

void BM_FrameStandingAmongVehicles(benchmark::State &state)
{
	run_frames(state, 3.8313f, 1);
}

BENCHMARK(BM_FrameHoveringAmongVehicles);
BENCHMARK(BM_FrameStandingAmongVehicles);

}  // namespace

BENCHMARK_MAIN();
