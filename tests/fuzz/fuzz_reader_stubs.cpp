#include "tests/fuzz/fuzz_reader_stubs.h"

#include <cstdlib>

#include "engine/system/fatal.h"
#include "engine/system/memory.h"

void report_fatal_error(const char *, ...)
{
	throw fuzz_refused();
}

void *allocate_memory(int size)
{
	if (size < 0 || size > (1 << 26))
		std::abort();   // the reader must bound what it asks for
	return std::malloc((std::size_t)size + 1);
}

void free_memory(void *block)
{
	std::free(block);
}
