#pragma once
// The whole of a graphics file in memory, for the readers that parse it there.

#include <vector>

// Every byte of the file; a file that cannot be opened is fatal (safe_fopen).
std::vector<unsigned char> read_graphics_file_bytes(const char *path);
