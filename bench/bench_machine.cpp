// What the machine gives each thread when several run at once: fixed work on 1, 2, 4 and
// 8 threads, each pinned to a cpu of its own (thread k on cpu k), started together. If a
// thread's time grows with the thread count on work that touches no memory, the cores
// themselves slow down (a virtual machine's host: frequency, sharing), and whatever else
// a program loses on many threads is its own.
//
// Kernels:
// - register: chains of integer multiplies and shifts in registers, nothing from memory.
// - vector: eight independent chains of AVX2 multiplies and adds, as many as the core
//   issues (a core shared with another thread of the host would show it here first).
// - l1, l2: passes over a private buffer that stays in the core's first or second level
//   cache (16 KiB, 1 MiB), read and written.
// - memory: one pass over a private 32 MiB buffer, read and written, per thread.
// - target: a 16 MiB buffer (a 1920 x 1080 frame's 16-bit colour and depth are 8 MiB)
//   shared out in equal slices, read and written: the work is the same in total, so the
//   summed time of the threads compares across thread counts, as a frame's summed tile
//   time does.
// The manual time is the median thread's time; thread_min and thread_max (ms) show the
// spread, summed_ms the threads' times added up.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <immintrin.h>
#include <pthread.h>
#include <sched.h>

namespace {

enum kernel_kind
{
	KERNEL_REGISTER,
	KERNEL_VECTOR,
	KERNEL_L1,
	KERNEL_L2,
	KERNEL_MEMORY,
	KERNEL_TARGET,
};

constexpr std::size_t l1_bytes = 16 << 10;
constexpr std::size_t l2_bytes = 1 << 20;
constexpr std::size_t memory_bytes = 32 << 20;
constexpr std::size_t target_bytes = 16 << 20;

void pin_to(int cpu)
{
	cpu_set_t set;
	CPU_ZERO(&set);
	CPU_SET(cpu, &set);
	pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

std::uint64_t register_work(std::uint64_t seed)
{
	std::uint64_t a = seed, b = seed ^ 0x9E3779B97F4A7C15ull, c = seed + 7, d = seed * 3;
	for (int i = 0; i < 2000000; i++)
	{
		a = a * 0x5851F42D4C957F2Dull + 1;
		b ^= b << 13;
		b ^= b >> 7;
		c = c * 0x2545F4914F6CDD1Dull + (a >> 33);
		d += (b ^ c) >> 11;
	}
	return a ^ b ^ c ^ d;
}

__attribute__((target("avx2"))) std::uint64_t vector_work(int seed)
{
	__m256i a[8];
	for (int i = 0; i < 8; i++)
		a[i] = _mm256_set1_epi32(seed + i);
	const __m256i m = _mm256_set1_epi32((int)0x9E3779B1), k = _mm256_set1_epi32(12345);
	for (int r = 0; r < 400000; r++)
		for (int i = 0; i < 8; i++)
			a[i] = _mm256_add_epi32(_mm256_mullo_epi16(a[i], m), k);
	std::uint64_t s = 0;
	for (int i = 0; i < 8; i++)
		s += (std::uint32_t)_mm256_extract_epi32(a[i], 0);
	return s;
}

// Read and write every 16-bit value of a buffer, as a pass over a tile's pixels does.
void touch(std::uint16_t *p, std::size_t count)
{
	for (std::size_t i = 0; i < count; i++)
		p[i] = (std::uint16_t)(p[i] * 3 + 1);
}

struct machine_run
{
	kernel_kind kind;
	int threads;
	std::vector<std::unique_ptr<std::uint16_t[]>> buffers;   // private ones
	std::unique_ptr<std::uint16_t[]> target;
	std::atomic<int> generation{0};
	std::atomic<int> done{0};
	std::atomic<bool> quit{false};
	std::vector<double> milliseconds;
	std::vector<std::uint64_t> sinks;
};

void run_kernel(machine_run &run, int k)
{
	const auto start = std::chrono::steady_clock::now();
	switch (run.kind)
	{
		case KERNEL_REGISTER:
			run.sinks[(size_t)k] += register_work((std::uint64_t)k + 1);
			break;
		case KERNEL_VECTOR:
			run.sinks[(size_t)k] += vector_work(k + 1);
			break;
		case KERNEL_L1:
			for (int pass = 0; pass < 2000; pass++)
				touch(run.buffers[(size_t)k].get(), l1_bytes / 2);
			break;
		case KERNEL_L2:
			for (int pass = 0; pass < 32; pass++)
				touch(run.buffers[(size_t)k].get(), l2_bytes / 2);
			break;
		case KERNEL_MEMORY:
			touch(run.buffers[(size_t)k].get(), memory_bytes / 2);
			break;
		case KERNEL_TARGET:
		{
			const std::size_t slice = target_bytes / 2 / (size_t)run.threads;
			touch(run.target.get() + slice * (size_t)k, slice);
			break;
		}
	}
	benchmark::ClobberMemory();
	run.milliseconds[(size_t)k] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void thread_main(machine_run &run, int k)
{
	pin_to(k);
	int seen = 0;
	for (;;)
	{
		int g;
		while ((g = run.generation.load(std::memory_order_acquire)) == seen)
			_mm_pause();
		if (run.quit.load(std::memory_order_acquire))
			return;
		seen = g;
		run_kernel(run, k);
		run.done.fetch_add(1, std::memory_order_acq_rel);
	}
}

void BM_machine(benchmark::State &state, kernel_kind kind)
{
	machine_run run;
	run.kind = kind;
	run.threads = (int)state.range(0);
	if (run.threads > (int)std::thread::hardware_concurrency())
	{
		state.SkipWithError("more threads than cpus");
		return;
	}
	if (run.kind == KERNEL_VECTOR && !__builtin_cpu_supports("avx2"))
	{
		state.SkipWithError("no AVX2");
		return;
	}
	run.milliseconds.assign((size_t)run.threads, 0.0);
	run.sinks.assign((size_t)run.threads, 0);
	const std::size_t bytes = run.kind == KERNEL_L1 ? l1_bytes : run.kind == KERNEL_L2 ? l2_bytes : run.kind == KERNEL_MEMORY ? memory_bytes : 0;
	cpu_set_t before;
	pthread_getaffinity_np(pthread_self(), sizeof before, &before);
	pin_to(0);
	// Each buffer is written first by the thread that uses it.
	run.buffers.resize((size_t)run.threads);
	if (run.kind == KERNEL_TARGET)
	{
		run.target.reset(new std::uint16_t[target_bytes / 2]);
		std::memset(run.target.get(), 0, target_bytes);
	}
	std::vector<std::thread> others;
	for (int k = 1; k < run.threads; k++)
		others.emplace_back(thread_main, std::ref(run), k);
	auto all = [&] {
		run.done.store(0, std::memory_order_relaxed);
		run.generation.fetch_add(1, std::memory_order_acq_rel);
		run_kernel(run, 0);
		while (run.done.load(std::memory_order_acquire) != run.threads - 1)
			_mm_pause();
	};
	if (bytes)
	{
		for (int k = 0; k < run.threads; k++)
		{
			run.buffers[(size_t)k].reset(new std::uint16_t[bytes / 2]);
			std::memset(run.buffers[(size_t)k].get(), 0, bytes);
		}
	}
	all();   // warm-up: buffers into their threads' caches
	std::vector<double> medians, mins, maxes, sums;
	for (auto _ : state)
	{
		all();
		std::vector<double> ms = run.milliseconds;
		std::sort(ms.begin(), ms.end());
		double sum = 0;
		for (double m : ms)
			sum += m;
		medians.push_back(ms[ms.size() / 2]);
		mins.push_back(ms.front());
		maxes.push_back(ms.back());
		sums.push_back(sum);
		state.SetIterationTime(ms[ms.size() / 2] / 1000.0);
	}
	run.quit.store(true, std::memory_order_release);
	run.generation.fetch_add(1, std::memory_order_acq_rel);
	for (auto &t : others)
		t.join();
	pthread_setaffinity_np(pthread_self(), sizeof before, &before);
	auto median = [](std::vector<double> v) {
		std::sort(v.begin(), v.end());
		return v.empty() ? 0.0 : v[v.size() / 2];
	};
	state.counters["thread_min"] = median(mins);
	state.counters["thread_max"] = median(maxes);
	state.counters["summed_ms"] = median(sums);
	std::uint64_t sink = 0;
	for (auto s : run.sinks)
		sink ^= s;
	benchmark::DoNotOptimize(sink);
}

void machine_threads(benchmark::internal::Benchmark *b)
{
	b->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(BM_machine, register, KERNEL_REGISTER)->Apply(machine_threads);
BENCHMARK_CAPTURE(BM_machine, vector, KERNEL_VECTOR)->Apply(machine_threads);
BENCHMARK_CAPTURE(BM_machine, l1, KERNEL_L1)->Apply(machine_threads);
BENCHMARK_CAPTURE(BM_machine, l2, KERNEL_L2)->Apply(machine_threads);
BENCHMARK_CAPTURE(BM_machine, memory, KERNEL_MEMORY)->Apply(machine_threads);
BENCHMARK_CAPTURE(BM_machine, target, KERNEL_TARGET)->Apply(machine_threads);

}  // namespace

BENCHMARK_MAIN();
