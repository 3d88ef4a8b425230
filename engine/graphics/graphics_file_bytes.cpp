/*
 * Reads a file in 64 KB chunks until fread returns nothing, so no size is needed and an empty file
 * gives an empty vector.
 */
#include "engine/graphics/graphics_file_bytes.h"

#include <cstdio>

#include "engine/system/files.h"

std::vector<unsigned char> read_graphics_file_bytes(const char *path)
{
	FILE *file = safe_fopen(path, "rb");
	std::vector<unsigned char> bytes;
	unsigned char chunk[65536];
	std::size_t n;
	while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
		bytes.insert(bytes.end(), chunk, chunk + n);
	safe_fclose(file);
	return bytes;
}
