#pragma once
// Checked little-endian reads from bytes of a file or the network: each read answers
// false instead of passing the end.

#include <cstddef>
#include <cstdint>
#include <cstring>

struct byte_reader
{
	const unsigned char *bytes;
	std::size_t size, at;
};

inline bool read_int32(byte_reader *r, int *value)
{
	if (r->size - r->at < 4)
		return false;
	const unsigned char *b = r->bytes + r->at;
	*value = (int)((std::uint32_t)b[0] | (std::uint32_t)b[1] << 8 | (std::uint32_t)b[2] << 16 | (std::uint32_t)b[3] << 24);
	r->at += 4;
	return true;
}

inline bool read_float32(byte_reader *r, float *value)
{
	int bits;
	if (!read_int32(r, &bits))
		return false;
	std::memcpy(value, &bits, sizeof(*value));
	return true;
}

// A count the rest of the bytes can hold, each item at least item_bytes long.
inline bool read_count(byte_reader *r, std::size_t item_bytes, int *count)
{
	return read_int32(r, count) && *count >= 0 && (std::size_t)*count <= (r->size - r->at) / item_bytes;
}
