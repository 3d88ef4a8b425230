// 500 weapons in flight updated per frame at 30 updates a second, hit tests included:
// 200 guided missiles at ground targets, 150 shells falling under gravity, 150 gun bursts
// without a target (each tests its path against the entities under it). One iteration
// is one update of every weapon; weapons whose flight ended are replaced between
// iterations, outside the timing.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/system/timing.h"
#include "tests/weapon/weapon_world.h"

namespace {

struct flight_world : weapon_world_fixture
{
	void TestBody() override {}
};

struct weapon_kind
{
	int sub_type;
	int count;
	bool targeted;
};

const weapon_kind kinds[] = {
	{WEAPON_AGM114K_HELLFIRE_II, 200, true},
	{WEAPON_M256_120MM_ROUND, 150, false},
	{WEAPON_M230_30MM_ROUND, 150, false},
};

entity *launch(int sub_type, entity *launcher, entity *target)
{
	return create_local_entity(ENTITY_TYPE_WEAPON, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, sub_type, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_WEAPON_BURST_SIZE, 1, ENTITY_ATTR_PARENT, LIST_TYPE_LAUNCHED_WEAPON, launcher, ENTITY_ATTR_PARENT, LIST_TYPE_TARGET, target,
		ENTITY_ATTR_END);
}

void BM_WeaponsInFlight(benchmark::State &state)
{
	flight_world world;
	world.SetUp();
	set_random_seed(3);
	std::vector<entity *> launchers, targets;
	for (int i = 0; i < 20; i++)
	{
		const float x = 300.0f + (float)(i % 10) * 150.0f, z = 500.0f + (float)(i / 10) * 3000.0f;
		launchers.push_back(create_test_armed({x, 40.0f + (float)i, z}, 1.5708f, 0));
		targets.push_back(create_test_armed({x + 5000.0f + (float)(i % 3) * 400.0f, 0.0f, z + (float)(i % 5) * 60.0f}, 0.0f, 0));
	}
	// each slot keeps one weapon of its kind in flight
	struct slot
	{
		int kind;
		int index;
	};
	std::vector<slot> slots;
	for (int k = 0; k < 3; k++)
		for (int i = 0; i < kinds[k].count; i++)
			slots.push_back({k, -1});
	int launched = 0;
	auto refill = [&] {
		for (slot &s : slots)
		{
			entity *en = s.index >= 0 ? get_local_entity_from_index(s.index) : nullptr;
			if (en && en->type == ENTITY_TYPE_WEAPON && !get_local_entity_int_value(en, INT_TYPE_KILL_NEXT_UPDATE))
				continue;
			const int n = launched++;
			entity *launcher = launchers[(size_t)(n % 20)];
			entity *target = kinds[s.kind].targeted ? targets[(size_t)(n % 20)] : nullptr;
			entity *weapon = launch(kinds[s.kind].sub_type, launcher, target);
			s.index = weapon ? get_local_entity_index(weapon) : -1;
		}
	};
	refill();
	for (auto _ : state)
	{
		update_weapon_world(1.0f / 30.0f);
		state.PauseTiming();
		refill();
		state.ResumeTiming();
	}
	state.counters["weapons"] = (double)slots.size();
	state.counters["launched"] = (double)launched;
	world.TearDown();
}

}  // namespace

BENCHMARK(BM_WeaponsInFlight)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
