/*
 * Scales sysinfo's free RAM and swap counts by mem_unit to bytes; failure yields 0.
 */
#include "engine/platform/memory_status.h"

#include <sys/sysinfo.h>

std::int64_t platform_get_available_memory(void)
{
	struct sysinfo info;
	if (sysinfo(&info) != 0)
		return 0;
	return ((std::int64_t)info.freeram + (std::int64_t)info.freeswap) * (std::int64_t)info.mem_unit;
}
