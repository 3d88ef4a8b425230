#pragma once
// Checked little-endian reads from bytes of a file or the network: each read answers
// false instead of passing the end.
//
// load_le_* decode a field in place where its bytes are already known to be there (a
// length checked before, a mapped file checked on load); everything else reads through
// a byte_reader.

#include <cstddef>
#include <cstdint>
#include <cstring>

inline std::uint16_t load_le_uint16(const unsigned char *p)
{
	return (std::uint16_t)((unsigned)p[0] | (unsigned)p[1] << 8);
}

inline std::int16_t load_le_int16(const unsigned char *p)
{
	return (std::int16_t)load_le_uint16(p);
}

inline std::uint32_t load_le_uint32(const unsigned char *p)
{
	return (std::uint32_t)p[0] | (std::uint32_t)p[1] << 8 | (std::uint32_t)p[2] << 16 | (std::uint32_t)p[3] << 24;
}

inline std::int32_t load_le_int32(const unsigned char *p)
{
	return (std::int32_t)load_le_uint32(p);
}

struct byte_reader
{
	const unsigned char *bytes;
	std::size_t size, at;
};

inline std::size_t bytes_left(const byte_reader *r)
{
	return r->size - r->at;
}

inline bool skip_bytes(byte_reader *r, std::size_t count)
{
	if (bytes_left(r) < count)
		return false;
	r->at += count;
	return true;
}

inline bool read_bytes(byte_reader *r, void *out, std::size_t count)
{
	if (bytes_left(r) < count)
		return false;
	if (count > 0)
		std::memcpy(out, r->bytes + r->at, count);
	r->at += count;
	return true;
}

inline bool read_uint8(byte_reader *r, std::uint8_t *value)
{
	if (bytes_left(r) < 1)
		return false;
	*value = r->bytes[r->at++];
	return true;
}

inline bool read_uint16(byte_reader *r, std::uint16_t *value)
{
	if (bytes_left(r) < 2)
		return false;
	*value = load_le_uint16(r->bytes + r->at);
	r->at += 2;
	return true;
}

inline bool read_int16(byte_reader *r, std::int16_t *value)
{
	std::uint16_t bits;
	if (!read_uint16(r, &bits))
		return false;
	*value = (std::int16_t)bits;
	return true;
}

inline bool read_uint32(byte_reader *r, std::uint32_t *value)
{
	if (bytes_left(r) < 4)
		return false;
	*value = load_le_uint32(r->bytes + r->at);
	r->at += 4;
	return true;
}

inline bool read_int32(byte_reader *r, int *value)
{
	std::uint32_t bits;
	if (!read_uint32(r, &bits))
		return false;
	*value = (int)bits;
	return true;
}

inline bool read_float32(byte_reader *r, float *value)
{
	std::uint32_t bits;
	if (!read_uint32(r, &bits))
		return false;
	std::memcpy(value, &bits, sizeof(*value));
	return true;
}

// A count the rest of the bytes can hold, each item at least item_bytes long.
inline bool read_count(byte_reader *r, std::size_t item_bytes, int *count)
{
	return read_int32(r, count) && *count >= 0 && (std::size_t)*count <= bytes_left(r) / item_bytes;
}
