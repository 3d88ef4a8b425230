// The aircraft target scan: 200 AI aircraft flying tasks that scan for air and ground
// targets, over a 32 x 32 grid of 2048-unit sectors holding 2,000 ground vehicles in
// groups of four and the aircraft themselves, half of each side. One iteration is one
// update pass of every aircraft's scan.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/system/timing.h"
#include "source/entity/entity_types.h"
#include "source/entity/special/task/task_names.h"
#include "tests/mobile/mobile_world.h"

namespace {

constexpr int aircraft_count = 200;
constexpr int vehicle_count = 2000;

struct scan_world
{
	std::vector<entity *> aircraft;

	scan_world()
	{
		set_comms_model(COMMS_MODEL_SERVER);
		set_comms_data_flow(0);
		set_entity_comms_packer(nullptr);
		set_map_dimensions(32, 32, 2048);
		initialise_entity_system(16384);
		install_mobile_world_types();
		create_local_only_entities(0);
		create_mobile_world_sectors(1);
		set_random_seed(7);

		auto random_position = [](float y) {
			return vec3d{(float)get_random_value() / 32767.0f * maximum_map_x, y, (float)get_random_value() / 32767.0f * maximum_map_z};
		};
		entity *group = nullptr;
		for (int i = 0; i < vehicle_count; i++)
		{
			if (i % 4 == 0)
				group = create_bag(BAG_GROUP);
			create_test_vehicle(random_position(0.0f), 1 + (i / 4) % 2, group);
		}
		for (int i = 0; i < aircraft_count; i++)
		{
			group = create_bag(BAG_GROUP);
			set_local_entity_int_value(group, INT_TYPE_ENGAGE_ENEMY, 1);
			const vec3d p = random_position(150.0f);
			entity *en = create_test_aircraft(i % 2 ? AIRCRAFT_MI28N_DRASK_B : AIRCRAFT_AH64D_FALXON_LONGBOW, p, 1 + i % 2, group);
			set_local_entity_attitude_angles(en, (float)i * 0.1f, 0.0f, 0.0f);
			entity *task = create_test_task(TASK_COMBAT_AIR_PATROL, {p});
			set_local_entity_int_value(task, INT_TYPE_TASK_TARGET_SOURCE, 1);   // air and ground
			insert_local_entity_into_parents_child_list(en, LIST_TYPE_CURRENT_WAYPOINT, get_local_entity_first_child(task, LIST_TYPE_WAYPOINT), nullptr);
			aircraft.push_back(en);
		}
	}

	~scan_world()
	{
		destroy_all_local_entities();
		destroy_local_only_entities();
		deinitialise_entity_system();
	}
};

// Every aircraft's timer has run out: each pass scans the area around each of them.
void BM_ScanPassEveryAircraftScanning(benchmark::State &state)
{
	scan_world world;
	set_delta_time(1.0f / 30.0f);
	for (auto _ : state)
	{
		for (entity *en : world.aircraft)
		{
			get_aircraft_data(en)->target_scan_timer = 0.0f;
			update_aircraft_target_scan(en);
		}
	}
	state.counters["aircraft_scans_per_second"] = benchmark::Counter((double)state.iterations() * aircraft_count, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScanPassEveryAircraftScanning)->Unit(benchmark::kMicrosecond);

// The game's pace: 30 passes a second, each aircraft scanning every 5 to 10 s.
void BM_ScanPassAtGamePace(benchmark::State &state)
{
	scan_world world;
	set_delta_time(1.0f / 30.0f);
	for (auto _ : state)
		for (entity *en : world.aircraft)
			update_aircraft_target_scan(en);
}
BENCHMARK(BM_ScanPassAtGamePace)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
