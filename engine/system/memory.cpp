// The allocator and the Memory Blocks pools.

#include "engine/system/memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "engine/platform/memory_status.h"
#include "engine/system/fatal.h"
#include "engine/system/files.h"

// ---- the allocator ----

namespace {

// Written into a header on allocation and cleared on release; write_heap_log stops at a header
// that lacks it.
constexpr std::uint32_t HEAP_BLOCK_MAGIC = 0x4b4c4248;

// Every allocation carries its size and its place in the list the heap log walks.
struct alignas(16) heap_block_header
{
	// Bytes as requested, without this header. The 16-byte alignment of the struct keeps the
	// caller's memory right behind it aligned to 16 as well.
	std::int64_t size;
	std::uint32_t magic;
	heap_block_header *next;
	heap_block_header *previous;
};

// Guards the block list and the four values below, which have to change together.
std::mutex allocator_lock;
heap_block_header *heap_blocks;
int allocation_count;
std::int64_t allocated_bytes;
std::int64_t peak_allocated_bytes;

}  // namespace

int touch_memory_sum;

// Puts a header in front of the caller's bytes and links it at the head of the list. A request of
// 0 bytes still gives a valid, distinct pointer; a negative one skips malloc and ends in the fatal
// error.
void *allocate_memory(int size)
{
	heap_block_header *header = nullptr;
	if (size >= 0)
		header = static_cast<heap_block_header *>(std::malloc(sizeof(heap_block_header) + (std::size_t)size));
	if (!header)
	{
		long long available = platform_get_available_memory();
		// Must not return: the lines below write through header, which is null here.
		report_fatal_error("Unable to allocate memory size %d - Windows reports there is only %lld memory available", size, available);
	}
	header->size = size;
	header->magic = HEAP_BLOCK_MAGIC;
	header->previous = nullptr;
	{
		std::lock_guard<std::mutex> guard(allocator_lock);
		header->next = heap_blocks;
		if (heap_blocks)
			heap_blocks->previous = header;
		heap_blocks = header;
		allocation_count++;
		allocated_bytes += size;
		if (allocated_bytes > peak_allocated_bytes)
			peak_allocated_bytes = allocated_bytes;
	}
	return header + 1;
}

// The block must come from allocate_memory, since its header is read from the bytes just before
// it.
void free_memory(void *block)
{
	if (!block)
		return;
	heap_block_header *header = static_cast<heap_block_header *>(block) - 1;
	{
		std::lock_guard<std::mutex> guard(allocator_lock);
		if (header->previous)
			header->previous->next = header->next;
		else
			heap_blocks = header->next;
		if (header->next)
			header->next->previous = header->previous;
		// the same measure as was added, so the live bytes come back to where they were
		allocated_bytes -= header->size;
		allocation_count--;
	}
	header->magic = 0;
	std::free(header);
}

// Sets only the count to zero; live and peak bytes stay. Freeing a block made before the reset
// then takes the count below zero.
void reset_allocation_count(void)
{
	std::lock_guard<std::mutex> guard(allocator_lock);
	allocation_count = 0;
}

int get_allocation_count(void)
{
	std::lock_guard<std::mutex> guard(allocator_lock);
	return allocation_count;
}

std::int64_t get_allocated_bytes(void)
{
	std::lock_guard<std::mutex> guard(allocator_lock);
	return allocated_bytes;
}

std::int64_t get_peak_allocated_bytes(void)
{
	std::lock_guard<std::mutex> guard(allocator_lock);
	return peak_allocated_bytes;
}

void write_heap_log(void)
{
	FILE *file = open_file("heap.log", "w");
	if (!file)
		return;
	// Held for the whole walk so that no block is linked or freed under it.
	std::lock_guard<std::mutex> guard(allocator_lock);
	std::int64_t total = 0;
	const char *status = heap_blocks ? "OK - end of heap\n" : "OK - heap is empty\n";
	for (heap_block_header *header = heap_blocks; header; header = header->next)
	{
		// A damaged header ends the walk because its next pointer may be damaged too; the total
		// then covers only the blocks listed before it.
		if (header->magic != HEAP_BLOCK_MAGIC || header->size < 0)
		{
			status = "ERROR - bad node in heap\n";
			break;
		}
		std::fprintf(file, "%s block at %p of size %d\n", "USED", (void *)(header + 1), (int)header->size);
		total += header->size;
	}
	std::fputs(status, file);
	std::fprintf(file, "Total memory_allocated = %lld", (long long)total);
	std::fclose(file);
}

void touch_memory(const void *address, int byte_count)
{
	const unsigned char *bytes = static_cast<const unsigned char *>(address);
	int sum = 0;
	// For 5000 bytes this reads offsets 0, 2048 and 4096.
	for (int offset = 0; offset < byte_count; offset += 2048)
		sum += bytes[offset];
	// Storing the sum in a global gives the reads a visible result, so the compiler cannot drop
	// them.
	touch_memory_sum = sum;
}

// ---- Memory Blocks ----

const char *memory_block_pool_type_names[NUM_MEMORY_BLOCK_POOL_TYPES + 1] = {
	"MEMORY_BLOCK_POOL_TYPE_NONE",
	"MEMORY_BLOCK_POOL_TYPE_FIXED",
	"MEMORY_BLOCK_POOL_TYPE_GENERAL",
	"NUM_MEMORY_BLOCK_POOL_TYPES",
};

// Stands before each block of both pool types. While a fixed block is free, next links the free
// list; while it is in use, next and previous link the used list.
struct alignas(16) memory_block_header
{
	int size;   // requested size; 0 while free
	memory_block_pool *pool;
	memory_block_header *next;
	memory_block_header *previous;
};

// Sizes may repeat; create_memory_block_pools adds them up. Size 84 stands here four times, 2000 +
// 100 + 12000 + 5000, and becomes one pool of 19100 blocks.
memory_block_size memory_block_table[NUM_MEMORY_BLOCK_TABLE_ROWS] = {
	{4, 3500}, {8, 500}, {12, 1000}, {16, 1000}, {32, 100}, {64, 100}, {96, 100}, {128, 100},
	{132, 1000}, {192, 100}, {256, 100}, {384, 100}, {512, 100}, {336, 500}, {24, 1000},
	{228, 1}, {196, 1000}, {84, 2000}, {68, 30000}, {72, 500}, {72, 100}, {340, 200},
	{996, 2}, {116, 1000}, {384, 200}, {392, 100}, {64, 100}, {64, 100}, {84, 100},
	{332, 400}, {60, 4000}, {68, 100}, {360, 1200}, {56, 6000}, {92, 10000}, {84, 12000},
	{220, 1}, {336, 100}, {68, 100}, {92, 200}, {132, 2500}, {64, 3500}, {96, 100},
	{144, 750}, {4, 1}, {116, 4000}, {144, 250}, {256, 2000}, {8, 2500}, {28, 2500},
	{84, 5000}, {180, 2500}, {396, 500}, {492, 500}, {32, 2000},
};

namespace {

// Always there, so that blocks can be had before the pools are installed.
memory_block_pool general_pool = {MEMORY_BLOCK_POOL_TYPE_GENERAL, INT_MAX, 0, nullptr, nullptr, nullptr, nullptr, nullptr};
memory_block_pool *first_pool = &general_pool;
int memory_blocks_installed;
// The first pool of the list large enough for each request size up to the largest
// fixed block: the walk starts there instead of at the smallest pool.
std::vector<memory_block_pool *> first_pool_by_size;

std::size_t get_block_stride(int block_size)
{
	// Rounds the block up to a multiple of 16 so that the next header stays aligned: 68 becomes
	// 80, plus the header.
	return sizeof(memory_block_header) + (((std::size_t)block_size + 15) & ~(std::size_t)15);
}

void index_pools_by_size(void)
{
	first_pool_by_size.clear();
	memory_block_pool *pool = first_pool;
	int largest = 0;
	// The list ascends, so the last fixed pool seen has the largest size.
	for (memory_block_pool *p = first_pool; p && p->type == MEMORY_BLOCK_POOL_TYPE_FIXED; p = p->next)
		largest = p->block_size;
	first_pool_by_size.resize((std::size_t)largest + 1);
	for (int size = 0; size <= largest; size++)
	{
		// Sizes rise with the loop, so the pool only moves forward. With pools of 4 and 8, sizes 0
		// to 4 map to the first and 5 to 8 to the second.
		while (pool->block_size < size)
			pool = pool->next;
		first_pool_by_size[(std::size_t)size] = pool;
	}
}

void link_used_block(memory_block_pool *pool, memory_block_header *header)
{
	header->previous = nullptr;
	header->next = pool->used_blocks;
	if (pool->used_blocks)
		pool->used_blocks->previous = header;
	pool->used_blocks = header;
}

void unlink_used_block(memory_block_pool *pool, memory_block_header *header)
{
	if (header->previous)
		header->previous->next = header->next;
	else
		pool->used_blocks = header->next;
	if (header->next)
		header->next->previous = header->previous;
}

void create_memory_block_pool(int block_size, int block_count)
{
	memory_block_pool *pool = static_cast<memory_block_pool *>(allocate_memory(sizeof(memory_block_pool)));
	ASSERT(block_size >= 0);
	std::size_t stride = get_block_stride(block_size);
	std::size_t bytes = stride * (std::size_t)block_count;
	// allocate_memory takes an int, so the whole storage has to fit in one.
	ASSERT(bytes <= (std::size_t)INT_MAX);
	*pool = {MEMORY_BLOCK_POOL_TYPE_FIXED, block_size, block_count, nullptr, nullptr, nullptr, nullptr, nullptr};
	pool->storage = static_cast<unsigned char *>(allocate_memory((int)bytes));
	std::memset(pool->storage, 0, bytes);

	// the free list in address order
	memory_block_header *previous = nullptr;
	// Going down from the last block leaves block 0 at the head, so the first requests take the
	// lowest addresses.
	for (int i = block_count - 1; i >= 0; i--)
	{
		memory_block_header *header = reinterpret_cast<memory_block_header *>(pool->storage + stride * (std::size_t)i);
		header->pool = pool;
		header->next = previous;
		previous = header;
	}
	pool->free_blocks = previous;

	// before the first pool of the same size or larger (the general pool is the largest)
	memory_block_pool *after = first_pool;
	// Ends at the general pool at the latest, as its size is INT_MAX.
	while (after->block_size < block_size)
		after = after->next;
	pool->next = after;
	pool->previous = after->previous;
	if (after->previous)
		after->previous->next = pool;
	else
		first_pool = pool;
	after->previous = pool;
}

}  // namespace

// Leaves only the general pool; the fixed ones come from create_memory_block_pools. General blocks
// taken before the first call stay on the used list and remain valid.
void initialise_memory_blocks(void)
{
	if (memory_blocks_installed)
		deinitialise_memory_blocks();
	first_pool = &general_pool;
	general_pool.next = general_pool.previous = nullptr;
	first_pool_by_size.clear();
	memory_blocks_installed = 1;
}

// Frees the blocks still in use along with the pools, so pointers handed out earlier are dead
// afterwards.
void deinitialise_memory_blocks(void)
{
	memory_block_pool *pool = first_pool;
	while (pool)
	{
		// Read first, because a fixed pool's own record is freed below.
		memory_block_pool *next = pool->next;
		if (pool->type == MEMORY_BLOCK_POOL_TYPE_FIXED)
		{
			free_memory(pool->storage);
			free_memory(pool);
		}
		else
		{
			while (pool->used_blocks)
			{
				memory_block_header *header = pool->used_blocks;
				pool->used_blocks = header->next;
				free_memory(header);
			}
		}
		pool = next;
	}
	first_pool = &general_pool;
	general_pool.next = general_pool.previous = nullptr;
	first_pool_by_size.clear();
	memory_blocks_installed = 0;
}

int get_memory_blocks_installed(void)
{
	return memory_blocks_installed;
}

void create_memory_block_pools(memory_block_size *table, int rows)
{
	for (int row = 0; row < rows; row++)
	{
		// Also skips rows already merged into an earlier one, so running the same table again
		// gives the same pools.
		if (table[row].count <= 0)
			continue;
		for (int later = row + 1; later < rows; later++)
		{
			if (table[later].size == table[row].size)
			{
				table[row].count += table[later].count;
				table[later].size = 0;
				table[later].count = 0;
			}
		}
		create_memory_block_pool(table[row].size, table[row].count);
	}
	index_pools_by_size();
}

void *allocate_general_memory_block(int size)
{
	if (size < 0)
		allocate_memory(size);   // fatal, as any request the heap cannot serve
	memory_block_header *header = static_cast<memory_block_header *>(allocate_memory(size + (int)sizeof(memory_block_header)));
	header->size = size;
	header->pool = &general_pool;
	link_used_block(&general_pool, header);
	return header + 1;
}

void *allocate_memory_block(int size)
{
	// Covers sizes above the largest fixed block and, while the index is still empty, every size.
	if (size < 0 || (std::size_t)size >= first_pool_by_size.size())
		return allocate_general_memory_block(size);
	// An exhausted pool passes the request on to the next larger one; reaching the general pool
	// ends the loop.
	for (memory_block_pool *pool = first_pool_by_size[(std::size_t)size]; pool->type == MEMORY_BLOCK_POOL_TYPE_FIXED; pool = pool->next)
	{
		memory_block_header *header = pool->free_blocks;
		if (header)
		{
			pool->free_blocks = header->next;
			header->size = size;
			link_used_block(pool, header);
			return header + 1;
		}
	}
	return allocate_general_memory_block(size);
}

// The header names the owning pool, so a block served by a larger pool than its size called for
// still goes back there. A fixed block returns to the head of the free list and is the next one
// handed out.
void free_memory_block(void *block)
{
	if (!block)
		return;
	memory_block_header *header = static_cast<memory_block_header *>(block) - 1;
	memory_block_pool *pool = header->pool;
	unlink_used_block(pool, header);
	if (pool->type == MEMORY_BLOCK_POOL_TYPE_FIXED)
	{
		header->size = 0;
		header->previous = nullptr;
		header->next = pool->free_blocks;
		pool->free_blocks = header;
	}
	else
		free_memory(header);
}

// The block must not be null, as its header is read without a check.
const memory_block_pool *get_memory_block_pool(const void *block)
{
	return (static_cast<const memory_block_header *>(block) - 1)->pool;
}

const memory_block_pool *get_first_memory_block_pool(void)
{
	return first_pool;
}
