#pragma once
// What the system can still give: free physical memory plus free swap, in bytes.

#include <cstdint>

std::int64_t platform_get_available_memory(void);
