// Memory Blocks against plain allocation: a campaign creates and destroys records
// of a few sizes all the time.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/system/memory.h"

namespace {

constexpr int BATCH = 1000;
const int sizes[] = {68, 84, 92, 56, 132};

template <void *(*ALLOCATE)(int), void (*RELEASE)(void *)>
void BM_allocate_and_free(benchmark::State &state)
{
	static memory_block_size table[NUM_MEMORY_BLOCK_TABLE_ROWS];
	std::memcpy(table, memory_block_table, sizeof(table));
	initialise_memory_blocks();
	create_memory_block_pools(table, NUM_MEMORY_BLOCK_TABLE_ROWS);
	std::vector<void *> blocks(BATCH);
	for (auto _ : state)
	{
		for (int i = 0; i < BATCH; i++)
			blocks[i] = ALLOCATE(sizes[i % 5]);
		// released out of order, as entities die
		for (int i = 0; i < BATCH; i += 2)
			RELEASE(blocks[i]);
		for (int i = 1; i < BATCH; i += 2)
			RELEASE(blocks[i]);
		benchmark::DoNotOptimize(blocks.data());
	}
	deinitialise_memory_blocks();
	state.SetItemsProcessed(state.iterations() * BATCH);
}

void *allocate_with_malloc(int size)
{
	return std::malloc((std::size_t)size);
}

BENCHMARK_TEMPLATE(BM_allocate_and_free, allocate_memory_block, free_memory_block);
BENCHMARK_TEMPLATE(BM_allocate_and_free, allocate_memory, free_memory);
BENCHMARK_TEMPLATE(BM_allocate_and_free, allocate_with_malloc, std::free);

}  // namespace

BENCHMARK_MAIN();
