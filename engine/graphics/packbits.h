#pragma once
// PackBits (ByteRun1) rows: runs and literals of at most 128 bytes.

#include <cstddef>
#include <cstdint>

// Encodes count bytes into out (room for count + (count + 127) / 128 bytes) and
// returns the bytes written.
int encode_packbits_row(const std::uint8_t *data, std::uint8_t *out, int count);

// Worst-case size of an encoded row of count bytes.
inline int get_packbits_row_limit(int count) { return count + (count + 127) / 128; }

// Decodes one row of count bytes from the packed bytes [*source, end), writing every
// step-th byte of out. Returns 0 when the packed bytes end early or a run would pass
// the row's end; *source is moved past what was read.
int decode_packbits_row(const std::uint8_t **source, const std::uint8_t *end, std::uint8_t *out, int count, int step);
