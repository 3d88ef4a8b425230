// The fatal allocator with its counts, and the Memory Blocks pools.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/system/memory.h"
#include "tests/support/test_support.h"

namespace {

TEST(Allocator, CountsLiveBlocksBytesAndThePeak)
{
	// The counters belong to the whole process, so the test notes where they stand and checks only
	// the differences.
	int blocks = get_allocation_count();
	std::int64_t bytes = get_allocated_bytes();
	std::int64_t peak = get_peak_allocated_bytes();

	void *a = allocate_memory(1000);
	void *b = allocate_memory(24);
	// A request for 0 bytes still yields a distinct block that must be freed. It raises the block
	// count by one but the byte total by nothing: 1000 + 24 + 0 = 1024.
	void *empty = allocate_memory(0);
	ASSERT_NE(empty, nullptr);
	EXPECT_NE(empty, a);
	std::memset(a, 0xab, 1000);
	EXPECT_EQ(get_allocation_count(), blocks + 3);
	EXPECT_EQ(get_allocated_bytes(), bytes + 1024);
	// An earlier test may have pushed the peak above what this one reaches, hence the larger of
	// the two.
	EXPECT_EQ(get_peak_allocated_bytes(), std::max(peak, bytes + 1024));

	free_memory(a);
	// Freeing null is allowed and counts as nothing: after both calls the block count has dropped
	// by one, for a alone.
	free_memory(nullptr);
	EXPECT_EQ(get_allocation_count(), blocks + 2);
	EXPECT_EQ(get_allocated_bytes(), bytes + 24);
	EXPECT_EQ(get_peak_allocated_bytes(), std::max(peak, bytes + 1024));   // the peak stays
	free_memory(b);
	free_memory(empty);
	EXPECT_EQ(get_allocated_bytes(), bytes);

	// Everything this test took has been freed by now, so the count after the reset covers c
	// alone.
	reset_allocation_count();
	EXPECT_EQ(get_allocation_count(), 0);
	void *c = allocate_memory(8);
	EXPECT_EQ(get_allocation_count(), 1);
	free_memory(c);
	EXPECT_EQ(get_allocation_count(), 0);
}

TEST(Allocator, RunningOutIsFatalWithTheSizeAndTheMemoryLeft)
{
	// The amount of memory left differs between machines, so one check covers the text before that
	// number and the next the text after it. The third shows that a pool request fails with the
	// same message.
	EXPECT_FATAL(allocate_memory(-1), "Unable to allocate memory size -1 - Windows reports there is only ");
	EXPECT_FATAL(allocate_memory(INT_MIN), " memory available");
	EXPECT_FATAL(allocate_memory_block(-8), "Unable to allocate memory size -8 - ");
}

TEST(Allocator, HeapLogListsLiveBlocksAndTheirTotal)
{
	temporary_folder folder;
	// The log is written to the current folder under a fixed name, so the test moves into a
	// temporary one first. The guard is declared after the folder and is therefore destroyed
	// before it.
	current_folder_guard keep_folder;
	ASSERT_EQ(chdir(folder.path.c_str()), 0);
	ASSERT_EQ(get_allocated_bytes(), 0);   // every test of this program frees what it takes
	write_heap_log();
	EXPECT_EQ(read_text_file(folder.file("heap.log")), "OK - heap is empty\nTotal memory_allocated = 0");

	void *a = allocate_memory(100);
	void *b = allocate_memory(28);
	write_heap_log();
	char line_a[100], line_b[100];
	std::snprintf(line_a, sizeof(line_a), "USED block at %p of size 100\n", a);
	std::snprintf(line_b, sizeof(line_b), "USED block at %p of size 28\n", b);
	// The newest block comes first, so b is listed before a although it was allocated later. The
	// total is 100 + 28 = 128.
	EXPECT_EQ(read_text_file(folder.file("heap.log")), std::string(line_b) + line_a + "OK - end of heap\nTotal memory_allocated = 128");
	free_memory(a);
	free_memory(b);
}

TEST(Allocator, TouchMemorySumsOneByteEvery2048)
{
	// The other bytes are 1, not 0, so a read at any wrong offset would change the sum. In 5000
	// bytes the offsets read are 0, 2048 and 4096, giving 10 + 20 + 30 = 60.
	std::vector<unsigned char> bytes(5000, 1);
	bytes[0] = 10;
	bytes[2048] = 20;
	bytes[4096] = 30;
	touch_memory(bytes.data(), (int)bytes.size());
	EXPECT_EQ(touch_memory_sum, 60);
}

// ---- Memory Blocks ----

struct blocks_fixture : ::testing::Test
{
	void SetUp() override { initialise_memory_blocks(); }
	void TearDown() override { deinitialise_memory_blocks(); }
	// Gives the block size of the pool that a block came from. Blocks from the general heap report
	// INT_MAX, which lets the tests tell the two apart.
	static int pool_size(const void *block) { return get_memory_block_pool(block)->block_size; }
};

TEST_F(blocks_fixture, ChoosesTheSmallestPoolWithAFreeBlock)
{
	// The two rows of 8 merge into one pool of two blocks, and the row of 16 has none to give,
	// which is why a request for 13 ends on the heap.
	memory_block_size table[] = {{4, 1}, {12, 1}, {8, 1}, {16, 0}, {8, 1}};
	create_memory_block_pools(table, 5);
	// The order of the steps matters, as each one uses up a block. Once the requests for 5 have
	// emptied the 8 and 12 pools, the 4 pool still has its one block; after that even a request
	// for 0 goes to the heap.
	struct choice { int size; int pool; } steps[] = {
		{5, 8}, {5, 8},      // the two merged 8-byte blocks
		{5, 12},             // then the next larger pool
		{5, INT_MAX},        // then the heap
		{4, 4}, {4, INT_MAX},
		{0, INT_MAX},
		{13, INT_MAX},       // larger than every fixed block
	};
	// The blocks are held until all the steps are done, since freeing one early would refill its
	// pool and change the later choices.
	std::vector<void *> blocks;
	for (const choice &c : steps)
	{
		void *block = allocate_memory_block(c.size);
		blocks.push_back(block);
		EXPECT_EQ(pool_size(block), c.pool) << c.size;
		EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
	}
	for (void *block : blocks)
		free_memory_block(block);
	void *again = allocate_memory_block(5);
	EXPECT_EQ(pool_size(again), 8);
	free_memory_block(again);
}

TEST_F(blocks_fixture, MergesTheTableInPlaceAndKeepsPoolsInOrder)
{
	memory_block_size table[NUM_MEMORY_BLOCK_TABLE_ROWS];
	// Creating the pools rewrites the table it is given, so the test passes a copy and keeps the
	// original to compare against.
	std::memcpy(table, memory_block_table, sizeof(table));
	create_memory_block_pools(table, NUM_MEMORY_BLOCK_TABLE_ROWS);

	std::map<int, int> wanted;
	for (const memory_block_size &row : memory_block_table)
		wanted[row.size] += row.count;
	std::map<int, int> seen;
	for (int row = 0; row < NUM_MEMORY_BLOCK_TABLE_ROWS; row++)
	{
		// A size met in an earlier row must have been folded into that row, leaving this one
		// zeroed. The first row of a size must hold the sum of all its counts.
		if (seen.count(memory_block_table[row].size))
		{
			EXPECT_EQ(table[row].size, 0) << row;
			EXPECT_EQ(table[row].count, 0) << row;
		}
		else
		{
			EXPECT_EQ(table[row].size, memory_block_table[row].size) << row;
			EXPECT_EQ(table[row].count, wanted[table[row].size]) << row;
		}
		seen[memory_block_table[row].size] = 1;
	}
	EXPECT_EQ(table[1].count, 3000);    // 8 x 500 + 8 x 2500
	EXPECT_EQ(table[18].count, 30200);  // 68 x 30000 + 68 x 100 + 68 x 100

	std::map<int, int> pools;
	int previous = -1;
	const memory_block_pool *pool = get_first_memory_block_pool();
	// The list runs through the fixed pools in strictly rising size and ends with the general
	// pool, which is what stops this loop; there is no check for null.
	for (; pool->type == MEMORY_BLOCK_POOL_TYPE_FIXED; pool = pool->next)
	{
		EXPECT_GT(pool->block_size, previous);
		previous = pool->block_size;
		pools[pool->block_size] = pool->block_count;
	}
	EXPECT_EQ(pools, wanted);
	EXPECT_EQ(pool->type, MEMORY_BLOCK_POOL_TYPE_GENERAL);
	EXPECT_EQ(pool->next, nullptr);

	// The largest fixed block is 996 bytes, so 1000 falls through to the heap while 996 still fits
	// exactly.
	void *large = allocate_memory_block(1000);
	EXPECT_EQ(pool_size(large), INT_MAX);
	void *largest = allocate_memory_block(996);
	EXPECT_EQ(pool_size(largest), 996);
	free_memory_block(large);
	free_memory_block(largest);
}

TEST_F(blocks_fixture, FreedBlockIsTheNextOneGiven)
{
	memory_block_size table[] = {{64, 3}};
	create_memory_block_pools(table, 1);
	void *a = allocate_memory_block(60);
	void *b = allocate_memory_block(60);
	void *c = allocate_memory_block(60);
	// Blocks of one pool are handed out at an even spacing while none has been freed.
	EXPECT_EQ(static_cast<char *>(b) - static_cast<char *>(a), static_cast<char *>(c) - static_cast<char *>(b));
	// All 64 bytes of the block are overwritten, not just the 60 asked for, and the pool must
	// still work afterwards.
	std::memset(b, 0x5a, 64);
	free_memory_block(b);
	// With a and c still held, b is the only free block in the pool, so the request must return
	// the same address.
	EXPECT_EQ(allocate_memory_block(64), b);
	free_memory_block(a);
	free_memory_block(b);
	free_memory_block(c);
}

// This test does not use blocks_fixture because it has to see the state before the pools are
// installed and after they are removed.
TEST(MemoryBlocks, WorkWithoutPoolsAndReleaseEverythingAtTheEnd)
{
	int blocks = get_allocation_count();
	EXPECT_FALSE(get_memory_blocks_installed());
	void *before = allocate_memory_block(10);
	EXPECT_EQ(get_memory_block_pool(before)->type, MEMORY_BLOCK_POOL_TYPE_GENERAL);
	free_memory_block(before);
	EXPECT_EQ(get_allocation_count(), blocks);

	initialise_memory_blocks();
	EXPECT_TRUE(get_memory_blocks_installed());
	memory_block_size table[] = {{16, 10}, {32, 10}};
	create_memory_block_pools(table, 2);
	// These four blocks are left unfreed on purpose. Removing the pools must release the pool
	// blocks and the heap blocks alike, which the return to the starting count proves.
	allocate_memory_block(16);
	allocate_memory_block(32);
	allocate_general_memory_block(16);   // not from the pools
	allocate_memory_block(5000);
	deinitialise_memory_blocks();
	EXPECT_FALSE(get_memory_blocks_installed());
	EXPECT_EQ(get_allocation_count(), blocks);
	EXPECT_EQ(get_first_memory_block_pool()->type, MEMORY_BLOCK_POOL_TYPE_GENERAL);
}

}  // namespace
