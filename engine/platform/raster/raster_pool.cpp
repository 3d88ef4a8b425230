// The rasterizer's worker pool: threads made once and kept, woken per job.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <immintrin.h>

#include "engine/platform/raster/raster_internal.h"

namespace
{
struct worker_pool
{
	std::vector<std::thread> threads;
	std::mutex mutex;
	std::condition_variable start;
	std::condition_variable done;
	std::atomic<std::uint64_t> generation{0};
	std::atomic<int> running{0};
	std::atomic<bool> stop{false};

	void (*fn)(void *, int) = nullptr;
	void *arg = nullptr;
	int count = 0;
	std::atomic<int> next{0};

	~worker_pool()
	{
		{
			std::lock_guard<std::mutex> lock(mutex);
			stop = true;
		}
		start.notify_all();
		for (auto &t : threads)
			t.join();
	}
};

worker_pool pool;
int worker_count = 1;

void run_items(void)
{
	for (;;)
	{
		int i = pool.next.fetch_add(1, std::memory_order_relaxed);
		if (i >= pool.count)
			break;
		pool.fn(pool.arg, i);
	}
}

// A frame makes its jobs in quick succession: waiting a little awake saves a wake-up.
constexpr int spin_rounds = 4000;

void worker_main(void)
{
	std::uint64_t seen = 0;
	for (;;)
	{
		bool started = false;
		for (int i = 0; i < spin_rounds && !started; i++)
		{
			started = pool.stop.load(std::memory_order_acquire) || pool.generation.load(std::memory_order_acquire) != seen;
			if (!started)
				_mm_pause();
		}
		if (!started)
		{
			std::unique_lock<std::mutex> lock(pool.mutex);
			pool.start.wait(lock, [&] { return pool.stop.load() || pool.generation.load() != seen; });
		}
		if (pool.stop.load(std::memory_order_acquire))
			return;
		seen = pool.generation.load(std::memory_order_acquire);
		run_items();
		if (pool.running.fetch_sub(1, std::memory_order_acq_rel) == 1)
		{
			std::lock_guard<std::mutex> lock(pool.mutex);
			pool.done.notify_one();
		}
	}
}

void stop_threads(void)
{
	{
		std::lock_guard<std::mutex> lock(pool.mutex);
		pool.stop = true;
	}
	pool.start.notify_all();
	for (auto &t : pool.threads)
		t.join();
	pool.threads.clear();
	pool.stop = false;
}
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
	{
		std::lock_guard<std::mutex> lock(pool.mutex);
		pool.fn = fn;
		pool.arg = arg;
		pool.count = count;
		pool.next.store(0, std::memory_order_relaxed);
		pool.running.store((int)pool.threads.size(), std::memory_order_relaxed);
		pool.generation.fetch_add(1, std::memory_order_release);
	}
	pool.start.notify_all();
	run_items();
	for (int i = 0; i < spin_rounds; i++)
	{
		if (pool.running.load(std::memory_order_acquire) == 0)
			return;
		_mm_pause();
	}
	std::unique_lock<std::mutex> lock(pool.mutex);
	pool.done.wait(lock, [] { return pool.running.load(std::memory_order_acquire) == 0; });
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
		pool.threads.emplace_back(worker_main);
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
