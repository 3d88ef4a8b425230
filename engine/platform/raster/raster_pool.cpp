// The rasterizer's worker pool: threads made once and kept. One job at a time; its items
// are handed out in order as the caller makes them available, so workers can set up the
// first primitives of a frame while the caller still records the rest.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include <immintrin.h>

#include "engine/platform/raster/raster_internal.h"
#include "engine/platform/platform.h"

namespace
{
// Written by the caller between jobs only; read by a worker once it has claimed an item.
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
struct alignas(64) padded_word
{
	std::atomic<std::uint64_t> value{0};
};

// The job's state in one word, so that a worker never claims an item of one job with the
// count of another: the job's tag, the items available (twice the count, odd once the job
// is closed: no more items) and the next item to claim. A worker still looking at a job
// that ended finds a new tag and leaves without touching the new job.
constexpr int next_bits = 20;
constexpr int limit_bits = 21;
constexpr std::uint64_t next_mask = (1u << next_bits) - 1;
constexpr std::uint64_t limit_mask = (1u << limit_bits) - 1;
constexpr int tag_shift = next_bits + limit_bits;
constexpr int max_items = 1 << (next_bits - 1);

inline std::uint64_t tag_of(std::uint64_t w) { return w >> tag_shift; }
inline int next_of(std::uint64_t w) { return (int)(w & next_mask); }
inline int limit_of(std::uint64_t w) { return (int)((w >> next_bits) & limit_mask); }

struct worker_pool
{
	std::vector<std::thread> threads;
	pool_job job;
	padded_word work;
	padded_int done;       // items of the current job finished
	padded_int signal;     // changes whenever the job word does in a way waiters care about
	padded_int sleepers;   // workers asleep, to be woken by a notify
	padded_int caller_asleep;   // the caller waits asleep for done: each item ended wakes it
	std::atomic<bool> stop{false};
	bool open = false;     // a job has been started and not closed
	int limit = 0;         // the caller's copy of the job's limit field

	// A process that ends without raster_shutdown still stops and joins its workers:
	// a joinable thread left to the vector's destructor ends the process with terminate.
	~worker_pool();
};

worker_pool pool;
int worker_count = 1;
// 0 on the caller (and any other thread), 1 to the count - 1 on the pool's threads.
thread_local int thread_index = 0;

// How long a worker waits awake for more items or the next job before it sleeps. A frame
// makes its items a few microseconds apart and its jobs back to back; a wake-up costs tens
// of microseconds on the caller and more before the worker runs.
constexpr std::chrono::microseconds spin_time{300};

// Spins until ready() for at most spin_time; false when it is still not.
template <typename Ready>
bool spin_for(Ready ready)
{
	const auto start = std::chrono::steady_clock::now();
	for (int round = 0;; round++)
	{
		if (ready())
			return true;
		_mm_pause();
		// The clock is read rarely: it costs more than a pause.
		if ((round & 255) == 255 && std::chrono::steady_clock::now() - start > spin_time)
			return false;
	}
}

// Waits until ready(); awake for spin_time, then asleep until the signal changes.
template <typename Ready>
void wait_for(Ready ready)
{
	if (spin_for(ready))
		return;
	for (;;)
	{
		pool.sleepers.value.fetch_add(1);
		const int seen = pool.signal.value.load();
		if (!ready())
			pool.signal.value.wait(seen);
		pool.sleepers.value.fetch_sub(1);
		if (ready())
			return;
	}
}

// Publishes a new job word and wakes the workers that sleep.
void publish(std::uint64_t w)
{
	pool.work.value.store(w);
	pool.signal.value.fetch_add(1);
	if (pool.sleepers.value.load() > 0)
		pool.signal.value.notify_all();
}

// Claims items of the job tagged tag and runs them until it is closed with none left or
// another job has replaced it. Items are claimed in order, each by one thread; an item
// claimed is always available, so no thread holds one it cannot run.
void run_items(std::uint64_t tag)
{
	std::uint64_t w = pool.work.value.load(std::memory_order_acquire);
	for (;;)
	{
		if (tag_of(w) != tag)
			return;
		const int i = next_of(w);
		const int limit = limit_of(w);
		if (i < limit / 2)
		{
			if (pool.work.value.compare_exchange_weak(w, w + 1, std::memory_order_acq_rel, std::memory_order_acquire))
			{
				pool.job.fn(pool.job.arg, i);
				pool.done.value.fetch_add(1);
				if (pool.caller_asleep.value.load())
					pool.done.value.notify_one();
				w = pool.work.value.load(std::memory_order_acquire);
			}
			continue;
		}
		if (limit & 1)
			return;
		wait_for([&] {
			w = pool.work.value.load(std::memory_order_acquire);
			return tag_of(w) != tag || next_of(w) < limit_of(w) / 2 || (limit_of(w) & 1);
		});
	}
}

// seen: the tag when the thread was made; only later jobs are its.
void worker_main(std::uint64_t seen, int index)
{
	thread_index = index;
	for (;;)
	{
		std::uint64_t tag = seen;
		wait_for([&] {
			tag = tag_of(pool.work.value.load(std::memory_order_acquire));
			return tag != seen;
		});
		seen = tag;
		if (pool.stop.load(std::memory_order_acquire))
			return;
		run_items(tag);
	}
}

void start_job(void (*fn)(void *, int), void *arg)
{
	pool.job.fn = fn;
	pool.job.arg = arg;
	pool.done.value.store(0, std::memory_order_relaxed);
	pool.limit = 0;
	const std::uint64_t tag = tag_of(pool.work.value.load(std::memory_order_relaxed)) + 1;
	publish(tag << tag_shift);
}

// Raises the open job's limit; workers only ever add to the next field below it.
void set_limit(int limit)
{
	const std::uint64_t delta = (std::uint64_t)(limit - pool.limit) << next_bits;
	pool.limit = limit;
	pool.work.value.fetch_add(delta);
	pool.signal.value.fetch_add(1);
	if (pool.sleepers.value.load() > 0)
		pool.signal.value.notify_all();
}

void stop_threads(void)
{
	if (pool.threads.empty())
		return;
	pool.stop.store(true);
	start_job(nullptr, nullptr);
	for (auto &t : pool.threads)
		t.join();
	pool.threads.clear();
	pool.stop.store(false);
}

// The caller's wait for the job's last items, which end on the workers within their
// length: awake for spin_time, then asleep. A worker that holds an item may have lost its
// processor on a loaded machine; a caller spinning on would keep a processor from it
// (the threads of one process share its part of the machine), and the frame would wait
// for the scheduler for tens or hundreds of milliseconds. Workers that found nothing to
// do are not waited for.
void wait_for_items_done(int count)
{
	if (spin_for([count] { return pool.done.value.load(std::memory_order_acquire) == count; }))
		return;
	// Either the worker that ends an item sees the flag and wakes the caller, or the
	// caller sees the count it left.
	pool.caller_asleep.value.store(1);
	for (;;)
	{
		const int seen = pool.done.value.load();
		if (seen == count)
			break;
		pool.done.value.wait(seen);
	}
	pool.caller_asleep.value.store(0);
}

void check_count(int count)
{
	if (count > max_items)
		platform_report_fatal("RASTER: %d work items in one job", count);
}
}

// Between jobs at exit: the caller thread is the one ending the process.
worker_pool::~worker_pool()
{
	stop_threads();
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
	check_count(count);
	set_limit(count * 2);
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
	check_count(count);
	set_limit(count * 2 + 1);
	run_items(tag_of(pool.work.value.load(std::memory_order_relaxed)));
	wait_for_items_done(count);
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
	count = std::clamp(count, 1, (int)RASTER_MAX_WORKERS);
	if (count == worker_count)
		return;
	raster_finish();
	stop_threads();
	worker_count = count;
	for (int i = 1; i < count; i++)
		pool.threads.emplace_back(worker_main, tag_of(pool.work.value.load()), i);
}

int raster_get_worker_count(void) { return worker_count; }

int raster_thread_index(void) { return thread_index; }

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
