#pragma once
// The allocator that never returns failure (out of memory is fatal) and the
// "Memory Blocks": fixed-size pools made once at start-up, falling through to larger
// pools and finally to the general heap. Application thread (and the window thread's
// own start-up) only, as the game uses them.

#include <climits>
#include <cstdint>

// ---- the allocator ----

void *allocate_memory(int size);   // never null
void free_memory(void *block);     // null is ignored
void reset_allocation_count(void);
int get_allocation_count(void);            // live blocks
std::int64_t get_allocated_bytes(void);    // live bytes as requested
std::int64_t get_peak_allocated_bytes(void);

// "heap.log": every live block of the allocator, a status line and the total.
void write_heap_log(void);

// Reads one byte every 2048 so that the pages are brought in.
void touch_memory(const void *address, int byte_count);
extern int touch_memory_sum;

// ---- Memory Blocks ----

enum memory_block_pool_types
{
	MEMORY_BLOCK_POOL_TYPE_NONE,
	MEMORY_BLOCK_POOL_TYPE_FIXED,
	MEMORY_BLOCK_POOL_TYPE_GENERAL,
	NUM_MEMORY_BLOCK_POOL_TYPES
};

extern const char *memory_block_pool_type_names[NUM_MEMORY_BLOCK_POOL_TYPES + 1];

struct memory_block_header;

struct memory_block_pool
{
	int type;
	int block_size;     // the largest request served; INT_MAX for the general pool
	int block_count;
	memory_block_pool *next;        // the list is in ascending block size, general pool last
	memory_block_pool *previous;
	unsigned char *storage;
	memory_block_header *free_blocks;
	memory_block_header *used_blocks;
};

struct memory_block_size
{
	int size;
	int count;
};

// The game's pools. The sizes are upper bounds that a record must fit in: a record
// larger here than where the table was drawn up is served by the next larger pool.
enum { NUM_MEMORY_BLOCK_TABLE_ROWS = 55 };
extern memory_block_size memory_block_table[NUM_MEMORY_BLOCK_TABLE_ROWS];

void initialise_memory_blocks(void);
void deinitialise_memory_blocks(void);
int get_memory_blocks_installed(void);
// Merges the rows of equal size into the first (the table is changed in place) and
// makes one fixed pool per size.
void create_memory_block_pools(memory_block_size *table, int rows);

void *allocate_memory_block(int size);
void *allocate_general_memory_block(int size);
void free_memory_block(void *block);

// The pool a block came from (tests, statistics).
const memory_block_pool *get_memory_block_pool(const void *block);
const memory_block_pool *get_first_memory_block_pool(void);
