// The first start's graphics conversion: every menu, font, cockpit and map graphic of the
// generated artwork converted from its ".PSD" (both start-up groups), one file after the
// other and with the pixel work spread over threads. The argument is the thread count
// (0: one per processor, up to 8).

#include <benchmark/benchmark.h>

#include "bench/generated_bench_data.h"
#include "engine/system/fatal.h"
#include "source/global_options.h"
#include "source/misc/graphics_files.h"

namespace {

bool open_artwork(void)
{
	static int opened = -1;
	if (opened >= 0)
		return opened == 1;
	opened = 0;
	if (!enter_generated_bench_data("artwork", "graphics \"ui fonts\""))
		return false;
	set_fatal_errors_throw(true);
	opened = count_installed_graphics() > 0;
	return opened == 1;
}

void BM_first_start_conversion(benchmark::State &state)
{
	if (!open_artwork())
	{
		state.SkipWithError("no generated artwork");
		return;
	}
	set_graphics_conversion_threads((int)state.range(0));
	const int threads = get_graphics_conversion_threads();
	int files = 0;
	for (auto _ : state)
	{
		state.PauseTiming();
		delete_converted_graphics();
		state.ResumeTiming();
		files = convert_missing_graphics(0, nullptr, nullptr) + convert_missing_graphics(1, nullptr, nullptr);
	}
	set_graphics_conversion_threads(0);
	state.counters["files"] = files;
	state.counters["threads"] = threads;
}
BENCHMARK(BM_first_start_conversion)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}

BENCHMARK_MAIN();
