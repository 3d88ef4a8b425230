// The horizon cache's bytes: made from an image record, and checked whole before an
// image record is filled from them. Files are the caller's business.

#include <cstring>

#include "engine/3d/3d_horizon.h"
#include "engine/system/byte_reader.h"

namespace {

// A header of the dome's point count and what the picture was (its size in bytes and
// checksum), the point colours, the fog colour, then the checksum of everything before it.
constexpr std::size_t CACHE_HEADER_SIZE = 12, CACHE_FOG_SIZE = 4, CACHE_CHECKSUM_SIZE = 4;

void put_uint32(std::uint8_t *at, std::uint32_t value)
{
	for (int i = 0; i < 4; i++)
		at[i] = (std::uint8_t)(value >> (8 * i));
}

}  // namespace

std::uint32_t checksum_3d_horizon_bytes(const std::uint8_t *bytes, std::size_t size, std::uint32_t hash)
{
	for (std::size_t i = 0; i < size; i++)
		hash = (hash ^ bytes[i]) * 16777619u;
	return hash;
}

std::size_t get_3d_horizon_cache_size(int point_count)
{
	return CACHE_HEADER_SIZE + (std::size_t)point_count * 4 + CACHE_FOG_SIZE + CACHE_CHECKSUM_SIZE;
}

void write_3d_horizon_cache(std::uint8_t *bytes, const horizon_image_3d *image, int point_count, std::uint32_t picture_size,
	std::uint32_t picture_checksum)
{
	const std::size_t size = get_3d_horizon_cache_size(point_count), colours = (std::size_t)point_count * 4;
	put_uint32(bytes, (std::uint32_t)point_count);
	put_uint32(bytes + 4, picture_size);
	put_uint32(bytes + 8, picture_checksum);
	std::memcpy(bytes + CACHE_HEADER_SIZE, image->point_colours, colours);
	std::memcpy(bytes + CACHE_HEADER_SIZE + colours, image->fog_colour, CACHE_FOG_SIZE);
	put_uint32(bytes + size - CACHE_CHECKSUM_SIZE, checksum_3d_horizon_bytes(bytes, size - CACHE_CHECKSUM_SIZE));
}

bool read_3d_horizon_cache(const std::uint8_t *bytes, std::size_t size, int point_count, std::uint32_t picture_size,
	std::uint32_t picture_checksum, horizon_image_3d *image)
{
	// Exactly this dome's length before any field is looked at: then every read is inside.
	if (point_count < 0 || size != get_3d_horizon_cache_size(point_count))
		return false;
	if (load_le_uint32(bytes) != (std::uint32_t)point_count || load_le_uint32(bytes + 4) != picture_size || load_le_uint32(bytes + 8) != picture_checksum
		|| load_le_uint32(bytes + size - CACHE_CHECKSUM_SIZE) != checksum_3d_horizon_bytes(bytes, size - CACHE_CHECKSUM_SIZE))
		return false;
	const std::size_t colours = (std::size_t)point_count * 4;
	std::memcpy(image->point_colours, bytes + CACHE_HEADER_SIZE, colours);
	std::memcpy(image->fog_colour, bytes + CACHE_HEADER_SIZE + colours, CACHE_FOG_SIZE);
	return true;
}
