/*
 * Checks three promises of the byte reader: fields are little-endian, a read that does not fit
 * fails and leaves the position alone, and a count is accepted only if its items fit in what
 * remains. A table pairs kinds of read with their widths, so one loop puts them through the same
 * three edge cases; the other tests use hand-made bytes with known values.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "engine/system/byte_reader.h"

namespace {

// Little-endian, these are -2 as int16, 0x1234 as uint16 and 1.0 as a float.
const unsigned char field_bytes[] = {0xfe, 0xff, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3f};

struct read_case
{
	const char *name;
	std::size_t width;
	// reads one field from r; true when it read, and then the value read must match
	std::function<bool(byte_reader *r)> read_and_check;
};

// A check runs after the read has moved at, so it looks back by the field's width for the expected
// bytes; skip has no value to compare.
const read_case read_cases[] = {
	{"uint8", 1, [](byte_reader *r) { std::uint8_t v = 0; return read_uint8(r, &v) && v == r->bytes[r->at - 1]; }},
	{"uint16", 2, [](byte_reader *r) { std::uint16_t v = 0; return read_uint16(r, &v) && v == load_le_uint16(r->bytes + r->at - 2); }},
	{"int16", 2, [](byte_reader *r) { std::int16_t v = 0; return read_int16(r, &v) && v == load_le_int16(r->bytes + r->at - 2); }},
	{"uint32", 4, [](byte_reader *r) { std::uint32_t v = 0; return read_uint32(r, &v) && v == load_le_uint32(r->bytes + r->at - 4); }},
	{"int32", 4, [](byte_reader *r) { int v = 0; return read_int32(r, &v) && v == load_le_int32(r->bytes + r->at - 4); }},
	{"float32", 4, [](byte_reader *r) {
		 float v = 0;
		 std::uint32_t bits = 0;
		 if (!read_float32(r, &v))
			 return false;
		 // Compares bit patterns, which works for a NaN too, where == on floats would not.
		 std::memcpy(&bits, &v, 4);
		 return bits == load_le_uint32(r->bytes + r->at - 4);
	 }},
	{"bytes", 3, [](byte_reader *r) { unsigned char v[3] = {}; return read_bytes(r, v, 3) && std::memcmp(v, r->bytes + r->at - 3, 3) == 0; }},
	{"skip", 3, [](byte_reader *r) { return skip_bytes(r, 3); }},
};

TEST(byte_reader, EachReadTakesItsWidthAndFailsOneByteShortWithoutMoving)
{
	for (const read_case &c : read_cases)
	{
		SCOPED_TRACE(c.name);
		// the field ends exactly at the end, after two bytes read before it
		byte_reader exact{field_bytes, 2 + c.width, 2};
		EXPECT_TRUE(c.read_and_check(&exact));
		EXPECT_EQ(exact.at, exact.size);
		EXPECT_EQ(bytes_left(&exact), 0u);

		byte_reader at_end{field_bytes, 2 + c.width, 2 + c.width};
		EXPECT_FALSE(c.read_and_check(&at_end));
		EXPECT_EQ(at_end.at, 2 + c.width);

		// For a width of 4 the size is 5 and at is 2: three bytes remain, so the read must fail
		// and at must stay 2.
		byte_reader short_by_one{field_bytes, 2 + c.width - 1, 2};
		EXPECT_FALSE(c.read_and_check(&short_by_one));
		EXPECT_EQ(short_by_one.at, 2u);
	}
}

TEST(byte_reader, FieldsAreLittleEndianAndSigned)
{
	byte_reader r{field_bytes, sizeof field_bytes, 0};
	std::int16_t low;
	std::uint16_t high;
	float one;
	ASSERT_TRUE(read_int16(&r, &low) && read_uint16(&r, &high));
	EXPECT_EQ(low, -2);
	EXPECT_EQ(high, 0x1234);

	// Rewound to read the same first four bytes as one word: fe ff 34 12 gives 0x1234fffe.
	r.at = 0;
	int word;
	ASSERT_TRUE(read_int32(&r, &word) && read_float32(&r, &one));
	EXPECT_EQ(word, 0x1234fffe);
	EXPECT_EQ(one, 1.0f);

	const unsigned char negative[] = {0xff, 0xff, 0xff, 0xff};
	EXPECT_EQ(load_le_int32(negative), -1);
	EXPECT_EQ(load_le_uint32(negative), 0xffffffffu);
}

TEST(byte_reader, CountsMustFitTheBytesThatFollow)
{
	// In the last case 0x40000001 items of 4 bytes make 0x100000004, which cut to 32 bits is 4,
	// just the bytes that follow, so a wrapped product would pass.
	struct count_case { int count; std::size_t item_bytes, bytes_after; bool fits; } cases[] = {
		{0, 4, 0, true},
		{3, 4, 12, true},         // exactly the rest
		{3, 4, 11, false},        // one byte short
		{1, 1, 0, false},
		{-1, 1, 100, false},
		{0x7fffffff, 1, 100, false},
		{0x40000001, 4, 4, false},   // count times size would wrap a 32-bit product
	};
	for (const count_case &c : cases)
	{
		SCOPED_TRACE(c.count);
		std::vector<unsigned char> bytes(4 + c.bytes_after, 0);
		for (int i = 0; i < 4; i++)
			bytes[(std::size_t)i] = (unsigned char)((std::uint32_t)c.count >> (8 * i));
		byte_reader r{bytes.data(), bytes.size(), 0};
		// No case uses -99, so a count that fits must have been written by the read.
		int count = -99;
		EXPECT_EQ(read_count(&r, c.item_bytes, &count), c.fits);
		if (c.fits)
		{
			EXPECT_EQ(count, c.count);
		}
	}

	// a count cut short is no count
	const unsigned char three[] = {1, 0, 0};
	byte_reader r{three, sizeof three, 0};
	int count;
	EXPECT_FALSE(read_count(&r, 1, &count));
	EXPECT_EQ(r.at, 0u);
}

}  // namespace
