// Route planning on the generated networks of the demo map: queries a second for
// random pairs of nodes across the map, on the road and the air network, each a plan
// of one leg from a node's position to the other's (a reset of the marks, the search,
// the points).
//
// The networks come from the generator's terrain part, made into the build tree on
// first use; every node counts as held by both sides, so the sides never stop a route.

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "bench/generated_bench_data.h"
#include "engine/platform/paths.h"
#include "engine/system/fatal.h"
#include "source/ai/route_network.h"
#include "source/ai/route_search.h"
#include "source/entity/system/en_world.h"

namespace {

bool load_networks(void)
{
	static int loaded = -1;
	if (loaded >= 0)
		return loaded == 1;
	loaded = 0;
	if (!enter_generated_bench_data("routes", "folders terrain"))
		return false;
	set_map_dimensions(64, 64, 2048);
	initialise_route_networks();
	load_route_networks_in_folder("..\\common\\maps\\map1");
	for (route_network *network : {&road_network, &air_network})
		for (route_node &node : network->nodes)
			set_route_node_side(&node, 3);
	loaded = !road_network.nodes.empty() && !air_network.nodes.empty();
	return loaded == 1;
}

// The cost limit of a query: the loaded networks' default (50 sectors' length), or as the
// task routes try it, 1.5 and then 3 times the straight distance.
enum cost_limit_policy
{
	DEFAULT_LIMIT,
	STRAIGHT_DISTANCE_LIMIT,
};

void plan_between_random_nodes(benchmark::State &state, route_network *network, int (*plan)(const vec3d *, int *, vec3d **, int),
	int policy)
{
	if (!load_networks())
	{
		state.SkipWithError("no generated route networks");
		return;
	}
	std::mt19937 random(12345);
	std::uniform_int_distribution<int> pick(0, (int)network->nodes.size() - 1);
	long found = 0, points = 0;
	for (auto _ : state)
	{
		const vec3d route[3] = {network->positions[(std::size_t)pick(random)], network->positions[(std::size_t)pick(random)], invalid_route_position};
		int count = 0;
		vec3d *out = nullptr;
		if (policy == DEFAULT_LIMIT)
		{
			route_cost_limit = 50 * world_sector_side;
			found += plan(route, &count, &out, 3);
		}
		else
		{
			const float straight = get_2d_range(&route[0], &route[1]);
			route_cost_limit = (int)(straight * 1.5f);
			int ok = plan(route, &count, &out, 3);
			if (!ok || out[0].x == -1.0f)
			{
				route_cost_limit = (int)(straight * 3.0f);
				ok = plan(route, &count, &out, 3);
			}
			found += ok;
		}
		for (; check_route_position_valid(out); out++)
			points++;
		benchmark::DoNotOptimize(out);
	}
	state.counters["queries"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
	state.counters["found"] = (double)found / (double)state.iterations();
	state.counters["points"] = (double)points / (double)state.iterations();
	state.counters["nodes"] = (double)network->nodes.size();
}

void BM_RoadRoute(benchmark::State &state)
{
	plan_between_random_nodes(state, &road_network, plan_road_route, (int)state.range(0));
}
BENCHMARK(BM_RoadRoute)->Arg(DEFAULT_LIMIT)->Arg(STRAIGHT_DISTANCE_LIMIT)->Unit(benchmark::kMicrosecond);

void BM_AirRoute(benchmark::State &state)
{
	plan_between_random_nodes(state, &air_network, plan_air_route, (int)state.range(0));
}
BENCHMARK(BM_AirRoute)->Arg(DEFAULT_LIMIT)->Arg(STRAIGHT_DISTANCE_LIMIT)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
