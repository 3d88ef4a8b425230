// The displacement map file's reader: the whole file is checked before anything is kept.

#include "engine/3d/3d_displacement.h"
#include "engine/system/byte_reader.h"
#include "engine/system/fatal.h"
#include "engine/system/memory.h"

int number_of_displacement_maps;
displacement_map *displacement_maps;

namespace {

// Maps far larger than a sphere round an object needs are a broken file, not data.
constexpr std::int64_t MAX_DISPLACEMENT_MAP_BYTES = 4 * 1024 * 1024;
constexpr std::int32_t MAX_DISPLACEMENT_MAPS = 4096;

}  // namespace

void read_displacement_maps(const std::uint8_t *bytes, std::size_t size, const char *file_name)
{
	// An empty file, like a count of 0, holds no maps: nothing is displaced.
	byte_reader in{bytes, size, 0};
	int count = 0;
	if (size > 0)
	{
		if (!read_int32(&in, &count))
			report_fatal_error("Displacement map file %s: %zu bytes, too short for its count", file_name, size);
		if (count < 0 || count > MAX_DISPLACEMENT_MAPS)
			report_fatal_error("Displacement map file %s: %d maps, at most %d allowed", file_name, count, (int)MAX_DISPLACEMENT_MAPS);
	}

	// Check the whole file before anything is kept. Maps may differ in size: the
	// animated objects keep their offsets by the map's size.
	const std::size_t first_map = in.at;
	for (int i = 0; i < count; i++)
	{
		int w, h;
		if (!read_int32(&in, &w) || !read_int32(&in, &h))
			report_fatal_error("Displacement map file %s: map %d is cut short", file_name, i);
		if (w <= 0 || h <= 0 || (std::int64_t)w * h > MAX_DISPLACEMENT_MAP_BYTES)
			report_fatal_error("Displacement map file %s: map %d is %d x %d", file_name, i, w, h);
		if (!skip_bytes(&in, (std::size_t)w * (std::size_t)h))
			report_fatal_error("Displacement map file %s: map %d is cut short", file_name, i);
	}
	if (bytes_left(&in) != 0)
		report_fatal_error("Displacement map file %s: %zu bytes after the last map", file_name, bytes_left(&in));

	free_displacement_maps();
	if (count == 0)
		return;
	displacement_maps = (displacement_map *)allocate_memory((int)(sizeof(displacement_map) * (std::size_t)count));
	// Every read below was checked above.
	in.at = first_map;
	for (int i = 0; i < count; i++)
	{
		displacement_map &m = displacement_maps[i];
		read_int32(&in, &m.width);
		read_int32(&in, &m.height);
		const std::size_t n = (std::size_t)m.width * (std::size_t)m.height;
		m.data = (std::uint8_t *)allocate_memory((int)n);
		read_bytes(&in, m.data, n);
	}
	number_of_displacement_maps = count;
}

void free_displacement_maps(void)
{
	if (number_of_displacement_maps == 0)
		return;
	for (int i = 0; i < number_of_displacement_maps; i++)
	{
		free_memory(displacement_maps[i].data);
		displacement_maps[i].data = nullptr;
	}
	free_memory(displacement_maps);
	displacement_maps = nullptr;
	number_of_displacement_maps = 0;
}
