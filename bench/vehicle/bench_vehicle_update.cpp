// The vehicles' update pass: 1,000 ground vehicles (750 road vehicles of every kind in
// groups of four driving routes across the map, 250 air defence sites) and 30 ships
// sailing routes, both sides mixed, at 30 updates a second. One iteration is one update
// of every entity on the update list; the armed vehicles scan when their timers run out
// (every 7.5 to 22.5 s), or, in the second case, every frame.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/system/timing.h"
#include "source/entity/special/group/group.h"
#include "tests/vehicle/vehicle_world.h"

namespace {

constexpr int road_vehicle_count = 750;
constexpr int air_defence_count = 250;
constexpr int ship_count = 30;
constexpr float frame_time = 1.0f / 30.0f;

struct update_world : vehicle_world_fixture
{
	void TestBody() override {}

	std::vector<entity *> scanners;

	vec3d random_position(void)
	{
		return {200.0f + (float)(get_random_value() & 0x7fff) / 32767.0f * (maximum_map_x - 400.0f), 0.0f,
			200.0f + (float)(get_random_value() & 0x7fff) / 32767.0f * (maximum_map_z - 400.0f)};
	}

	entity *long_route(const vec3d &start, float velocity)
	{
		std::vector<vec3d> points = {start};
		for (int i = 0; i < 12; i++)
			points.push_back(random_position());
		entity *task = create_test_route(0, points, {}, velocity);
		set_local_entity_int_value(task, INT_TYPE_TASK_TARGET_SOURCE, 1);   // air and ground
		return task;
	}

	void populate(void)
	{
		set_random_seed(11);
		set_test_waypoint_reach_radius(20.0f);
		entity *group = nullptr, *task = nullptr;
		for (int i = 0; i < road_vehicle_count; i++)
		{
			const vec3d p = random_position();
			if (i % 4 == 0)
			{
				group = create_test_group(1 + (i / 4) % 2, GROUP_MAIN_BATTLE_TANK);
				task = long_route(p, 10.0f);
			}
			entity *en = create_test_vehicle_of_type(ENTITY_TYPE_ROUTED_VEHICLE, i % 25, group, p);
			start_test_route(en, task);
			scanners.push_back(en);
		}
		for (int i = 0; i < air_defence_count; i++)
		{
			if (i % 2 == 0)
				group = create_test_group(1 + (i / 2) % 2, GROUP_ANTI_AIRCRAFT);
			scanners.push_back(create_test_vehicle_of_type(ENTITY_TYPE_ANTI_AIRCRAFT, VEHICLE_M163_VULCAN + i % 5, group, random_position()));
		}
		for (int i = 0; i < ship_count; i++)
		{
			group = create_test_group(1 + i % 2, GROUP_FRIGATE);
			const vec3d p = random_position();
			entity *ship = create_test_vehicle_of_type(ENTITY_TYPE_SHIP_VEHICLE, VEHICLE_TARAWA_CLASS + i % 7, group, p);
			start_test_route(ship, long_route(p, 15.0f));
			scanners.push_back(ship);
		}
		set_delta_time(frame_time);
	}
};

void run(benchmark::State &state, bool scan_every_frame)
{
	update_world world;
	world.SetUp();
	world.populate();
	for (auto _ : state)
	{
		if (scan_every_frame)
			for (entity *en : world.scanners)
				get_vehicle_data(en)->target_scan_timer = 0.0f;
		update_vehicle_world(frame_time);
	}
	state.counters["vehicles"] = (double)(road_vehicle_count + air_defence_count);
	state.counters["ships"] = ship_count;
	state.counters["frames_per_second"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
	world.TearDown();
}

void BM_VehicleUpdatePass(benchmark::State &state)
{
	run(state, false);
}

void BM_VehicleUpdatePassEveryVehicleScanning(benchmark::State &state)
{
	run(state, true);
}

}  // namespace

BENCHMARK(BM_VehicleUpdatePass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VehicleUpdatePassEveryVehicleScanning)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
