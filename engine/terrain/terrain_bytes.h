#pragma once
// Little-endian fields read in place from the terrain's mapped files. The files give no
// alignment, so every field is read byte by byte (the compiler makes one load of it).

#include <bit>
#include <cstdint>

#include "engine/system/byte_reader.h"

inline unsigned read_terrain_uint8(const std::uint8_t *p)
{
	return p[0];
}

inline unsigned read_terrain_uint16(const std::uint8_t *p)
{
	return load_le_uint16(p);
}

inline int read_terrain_int16(const std::uint8_t *p)
{
	return (std::int16_t)read_terrain_uint16(p);
}

inline std::uint32_t read_terrain_uint32(const std::uint8_t *p)
{
	return load_le_uint32(p);
}

inline std::int32_t read_terrain_int32(const std::uint8_t *p)
{
	return (std::int32_t)read_terrain_uint32(p);
}

inline float read_terrain_float(const std::uint8_t *p)
{
	return std::bit_cast<float>(read_terrain_uint32(p));
}
