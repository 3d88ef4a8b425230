/*
 * Checks the IFF helpers by writing big-endian numbers and chunk ids to a temporary stream and
 * reading them back, and by looking values up in lists closed by -1. Writing and reading share one
 * stream position, so each round trip rewinds before it reads.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/graphics/iff.h"

TEST(iff, big_endian_values_round_trip_most_significant_first)
{
	FILE *f = std::tmpfile();
	ASSERT_TRUE(f);
	write_big_endian_long(0x12345678, f);
	write_big_endian_word(0x1fffe, f);   // only the low 16 bits
	write_big_endian_float(-2.5f, f);
	std::rewind(f);
	// Six bytes cover the long, 12 34 56 78, and the word, ff fe, which is 0x1fffe without its top
	// bit.
	unsigned char raw[6];
	ASSERT_EQ(std::fread(raw, 1, 6, f), 6u);
	EXPECT_EQ(raw[0], 0x12);
	EXPECT_EQ(raw[3], 0x78);
	EXPECT_EQ(raw[4], 0xff);
	EXPECT_EQ(raw[5], 0xfe);
	std::rewind(f);
	EXPECT_EQ(read_big_endian_long(f), 0x12345678);
	EXPECT_EQ(read_big_endian_word(f), -2);   // sign-extended
	EXPECT_EQ(read_big_endian_float(f), -2.5f);
	std::fclose(f);
}

TEST(iff, chunk_ids_by_code_and_by_text)
{
	EXPECT_EQ(get_iff_chunk_code("FORM"), 1);
	EXPECT_EQ(get_iff_chunk_code("FLAG"), 10);
	EXPECT_EQ(get_iff_chunk_code("PBM "), 20);
	EXPECT_EQ(get_iff_chunk_code("VSPC"), 38);
	EXPECT_EQ(get_iff_chunk_code("XXXX"), 0);
	EXPECT_EQ(read_iff_chunk_id(nullptr), 0);

	FILE *f = std::tmpfile();
	ASSERT_TRUE(f);
	write_iff_chunk_id(f, 23);
	write_iff_chunk_id(f, 8);
	// Text that matches no known id reads as 0, the same result as the end of the stream.
	std::fputs("ABCD", f);
	std::rewind(f);
	EXPECT_EQ(read_iff_chunk_id(f), 23);
	EXPECT_EQ(read_iff_chunk_id(f), 8);
	EXPECT_EQ(read_iff_chunk_id(f), 0);
	EXPECT_EQ(read_iff_chunk_id(f), 0);   // at the end
	std::fclose(f);
}

TEST(iff, values_in_lists_ended_by_minus_one)
{
	const int list[] = {4, 9, 0, -1};
	EXPECT_TRUE(is_value_in_list(9, list));
	EXPECT_TRUE(is_value_in_list(0, list));
	// The -1 closes the list and is not a member of it, while 0 is an ordinary value.
	EXPECT_FALSE(is_value_in_list(-1, list));
	EXPECT_FALSE(is_value_in_list(5, list));
}
