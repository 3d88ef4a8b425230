// The rasterizer's worker pool: threads made once and kept. One job at a time; its items
// are handed out in order as the caller makes them available, so workers can set up the
// first primitives of a frame while the caller still records the rest.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <immintrin.h>

#include "engine/platform/raster/raster_internal.h"

namespace
{
// Written by the caller between jobs only; read by workers once a new generation is seen.
struct pool_job
{
	void (*fn)(void *, int) = nullptr;
	void *arg = nullptr;
};

// The fields workers poll each on a line of its own: a store to one does not evict the others.
struct alignas(64) padded_int
{
	std::atomic<int> value{0};
};

struct worker_pool
{
	std::vector<std::thread> threads;
	pool_job job;
	padded_int generation;   // a new job
	// Items [0, limit / 2) may run; an odd limit closes the job (no more items), so that
	// closing always changes the value a worker waits on.
	padded_int limit;
	padded_int next;         // the next item to claim
	padded_int running;      // workers still in the job
	padded_int sleepers;     // workers asleep, to be woken by a notify
	bool stop = false;
	bool open = false;       // a job has been started and not closed
};

worker_pool pool;
int worker_count = 1;

// How long a worker waits awake for more items or the next job before it sleeps. A frame
// makes its items a few microseconds apart and its jobs back to back; a wake-up costs tens
// of microseconds on the caller and more before the worker runs.
constexpr std::chrono::microseconds spin_time{300};

// Waits until the value differs from seen; false if stop was asked meanwhile.
template <typename Ready>
void wait_for(std::atomic<int> &value, int seen, Ready ready)
{
	const auto start = std::chrono::steady_clock::now();
	for (int round = 0;; round++)
	{
		if (ready())
			return;
		_mm_pause();
		// The clock is read rarely: it costs more than a pause.
		if ((round & 255) == 255 && std::chrono::steady_clock::now() - start > spin_time)
			break;
	}
	for (;;)
	{
		pool.sleepers.value.fetch_add(1);
		if (!ready())
			value.wait(seen);
		pool.sleepers.value.fetch_sub(1);
		if (ready())
			return;
		seen = value.load();
	}
}

void wake_sleepers(std::atomic<int> &value)
{
	if (pool.sleepers.value.load() > 0)
		value.notify_all();
}

// Claims items and runs them until the job is closed and none is left. An item claimed
// before it is available is waited for: items are claimed in order, each by one thread.
void run_items(void)
{
	for (;;)
	{
		const int i = pool.next.value.fetch_add(1, std::memory_order_relaxed);
		int limit = pool.limit.value.load(std::memory_order_acquire);
		if (i >= limit / 2)
		{
			auto ready = [&] {
				limit = pool.limit.value.load(std::memory_order_acquire);
				return i < limit / 2 || (limit & 1);
			};
			wait_for(pool.limit.value, limit, ready);
			if (i >= limit / 2)
				return;
		}
		pool.job.fn(pool.job.arg, i);
	}
}

// seen: the generation when the thread was made; only later jobs are its.
void worker_main(int seen)
{
	for (;;)
	{
		wait_for(pool.generation.value, seen, [&] { return pool.generation.value.load(std::memory_order_acquire) != seen; });
		seen = pool.generation.value.load(std::memory_order_acquire);
		if (pool.stop)
			return;
		run_items();
		pool.running.value.fetch_sub(1, std::memory_order_acq_rel);
	}
}

void start_job(void (*fn)(void *, int), void *arg)
{
	pool.job.fn = fn;
	pool.job.arg = arg;
	pool.limit.value.store(0, std::memory_order_relaxed);
	pool.next.value.store(0, std::memory_order_relaxed);
	pool.running.value.store((int)pool.threads.size(), std::memory_order_relaxed);
	pool.generation.value.fetch_add(1);
	wake_sleepers(pool.generation.value);
}

void stop_threads(void)
{
	if (pool.threads.empty())
		return;
	pool.stop = true;
	start_job(nullptr, nullptr);
	for (auto &t : pool.threads)
		t.join();
	pool.threads.clear();
	pool.stop = false;
}
}

void raster_open_job(void (*fn)(void *arg, int index), void *arg)
{
	pool.job.fn = fn;
	pool.job.arg = arg;
	pool.open = true;
	if (!pool.threads.empty())
		start_job(fn, arg);
}

void raster_make_available(int count)
{
	if (pool.threads.empty())
		return;
	pool.limit.value.store(count * 2);
	wake_sleepers(pool.limit.value);
}

void raster_close_job(int count)
{
	if (!pool.open)
		return;
	pool.open = false;
	if (pool.threads.empty())
	{
		for (int i = 0; i < count; i++)
			pool.job.fn(pool.job.arg, i);
		return;
	}
	pool.limit.value.store(count * 2 + 1);
	wake_sleepers(pool.limit.value);
	run_items();
	// The last items end on the workers within their length: wait awake.
	while (pool.running.value.load(std::memory_order_acquire) != 0)
		_mm_pause();
}

void raster_parallel_for(int count, void (*fn)(void *arg, int index), void *arg)
{
	if (count <= 0)
		return;
	if (pool.threads.empty() || count == 1)
	{
		for (int i = 0; i < count; i++)
			fn(arg, i);
		return;
	}
	raster_open_job(fn, arg);
	raster_close_job(count);
}

void raster_set_worker_count(int count)
{
	count = std::clamp(count, 1, 64);
	if (count == worker_count)
		return;
	raster_finish();
	stop_threads();
	worker_count = count;
	for (int i = 1; i < count; i++)
		pool.threads.emplace_back(worker_main, pool.generation.value.load());
}

int raster_get_worker_count(void) { return worker_count; }

int raster_get_default_worker_count(void)
{
	return std::max(1u, std::thread::hardware_concurrency());
}

void raster_shutdown(void)
{
	raster_finish();
	stop_threads();
	worker_count = 1;
}
