// Conversions and the clock sit on per-vertex and per-frame paths.

#include <benchmark/benchmark.h>

#include "engine/system/timing.h"

static void BM_convert_float_to_int(benchmark::State &state)
{
	float f = 1.5f;
	int r = 0;
	for (auto _ : state)
	{
		convert_float_to_int(f, &r);
		benchmark::DoNotOptimize(r);
		// Changes the input each pass. The steps are exact until 4194304, where adding 0.25 rounds
		// back to the same float, so f never leaves the range of int.
		f += 0.25f;
	}
}
BENCHMARK(BM_convert_float_to_int);

static void BM_get_system_milliseconds(benchmark::State &state)
{
	for (auto _ : state)
		benchmark::DoNotOptimize(get_system_milliseconds());
}
BENCHMARK(BM_get_system_milliseconds);

BENCHMARK_MAIN();
