#pragma once
// The allocator that image buffers come from (freed with free_memory).

#if __has_include("engine/system/memory.h")
#include "engine/system/memory.h"
#else
void *allocate_memory(int size);
void free_memory(void *block);
#endif
