#pragma once
// A world for the entity benchmarks: the game's memory pools with room for a whole world
// of one record size (as a tuned table would give), the map and an entity system of the
// game's size with the benchmark's own types and the local-only entities.

#include <cstring>

#include "engine/system/memory.h"
#include "source/comms/comms.h"
#include "source/entity/entity_types.h"
#include "source/entity/system/entity.h"

constexpr int ENTITY_BENCH_RECORDS = 102400;

inline void start_entity_bench_world(int record_size, entity_type_master install_types)
{
	static memory_block_size table[NUM_MEMORY_BLOCK_TABLE_ROWS + 1];
	std::memcpy(table, memory_block_table, sizeof(memory_block_table));
	table[NUM_MEMORY_BLOCK_TABLE_ROWS] = {record_size, ENTITY_BENCH_RECORDS};
	initialise_memory_blocks();
	create_memory_block_pools(table, NUM_MEMORY_BLOCK_TABLE_ROWS + 1);
	set_comms_model(COMMS_MODEL_SERVER);
	set_map_dimensions(64, 64, 2048);
	register_entity_type_master(install_types, nullptr);
	initialise_entity_system(ENTITY_BENCH_RECORDS);
	create_local_only_entities(0);
}

inline void end_entity_bench_world(void)
{
	destroy_all_local_entities();
	deinitialise_entity_system();
	unregister_entity_type_masters();
	deinitialise_memory_blocks();
}
