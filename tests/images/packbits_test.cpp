/*
 * Checks the PackBits row coder against hand-worked bytes, at its 128-byte limits, on random rows
 * and on damaged input. A header byte n from 0 to 127 is followed by n + 1 literal bytes, a
 * negative n repeats the next byte 1 - n times, and -128 does nothing. The decoder moves the
 * caller's source pointer forward, so the tests can also check how much it consumed.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/graphics/packbits.h"

using row = std::vector<std::uint8_t>;

// The buffer starts at the worst-case size for the row and is then cut to the length the encoder
// returns.
static row encode(const row &data)
{
	row out((std::size_t)get_packbits_row_limit((int)data.size()));
	out.resize((std::size_t)encode_packbits_row(data.data(), out.data(), (int)data.size()));
	return out;
}

TEST(packbits, encodes_runs_and_literals)
{
	const std::uint8_t A = 'A', B = 'B', C = 'C', D = 'D';
	// Three equal bytes give the header 1 - 3 = -2, or 0xfe. In the last case the pair of B's sits
	// between literals and stays in the literal, since splitting it out would take more bytes.
	struct { row in, out; } cases[] = {
		{{A, A, A, B, C, C, C, D}, {0xfe, A, 0, B, 0xfe, C, 0, D}},
		{{A, B}, {1, A, B}},
		{{A, A}, {0xff, A}},
		{{A}, {0, A}},
		{{A, B, C, C}, {1, A, B, 0xff, C}},
		{{A, B, C, C, C}, {1, A, B, 0xfe, C}},
		{{A, B, B, C}, {3, A, B, B, C}},
	};
	for (const auto &c : cases)
		EXPECT_EQ(encode(c.in), c.out);

	// 200 equal bytes exceed one run, so they split into 128 and 72.
	row run(200, 7);
	EXPECT_EQ(encode(run), (row{(std::uint8_t)(1 - 128), 7, (std::uint8_t)(1 - 72), 7}));
}

TEST(packbits, literals_stop_at_128_bytes)
{
	row data(300);
	for (std::size_t i = 0; i < data.size(); i++)
		data[i] = (std::uint8_t)i;
	row out = encode(data);
	// Each full literal takes 129 bytes with its header, which puts the headers at 0, 129 and 258.
	// The last one covers the remaining 44 bytes and holds 43.
	EXPECT_EQ(out[0], 127);
	EXPECT_EQ(out[129], 127);
	EXPECT_EQ(out[258], 300 - 256 - 1);
}

TEST(packbits, random_rows_round_trip_within_the_limit)
{
	// The fixed seed gives the same rows on each run, so a failure can be repeated.
	std::mt19937 random(5);
	for (int trial = 0; trial < 300; trial++)
	{
		int count = 1 + (int)(random() % 400);
		row data((std::size_t)count);
		int levels = 1 + (int)(random() % 4);   // few levels make runs
		for (std::uint8_t &b : data)
			b = (std::uint8_t)(random() % levels);
		row packed = encode(data);
		ASSERT_LE((int)packed.size(), get_packbits_row_limit(count));
		row back((std::size_t)count);
		const std::uint8_t *p = packed.data();
		ASSERT_TRUE(decode_packbits_row(&p, packed.data() + packed.size(), back.data(), count, 1));
		EXPECT_EQ(p, packed.data() + packed.size());
		EXPECT_EQ(back, data);
	}
}

TEST(packbits, decoding_skips_128_and_writes_with_a_step)
{
	// 0x80 is skipped, 1 copies 5 and 6, and 0xff repeats 9 twice. That makes 4 values set 2 bytes
	// apart, and the zeros between them must stay untouched.
	row packed = {0x80, 1, 5, 6, 0xff, 9};
	row out(8, 0);
	const std::uint8_t *p = packed.data();
	ASSERT_TRUE(decode_packbits_row(&p, packed.data() + packed.size(), out.data(), 4, 2));
	EXPECT_EQ(out, (row{5, 0, 6, 0, 9, 0, 9, 0}));
}

TEST(packbits, decoding_refuses_runs_past_the_row_or_the_data)
{
	struct { row packed; int count; } cases[] = {
		{{0xfd, 1}, 2},      // a run of 4 into a row of 2
		{{3, 1, 2, 3, 4}, 2},      // a literal of 4 into a row of 2
		{{3, 1, 2}, 4},            // a literal longer than the data
		{{0xff}, 2},               // a run without its byte
		{{0, 1}, 2},               // data ends before the row is full
	};
	for (const auto &c : cases)
	{
		row out((std::size_t)c.count, 0);
		const std::uint8_t *p = c.packed.data();
		EXPECT_FALSE(decode_packbits_row(&p, c.packed.data() + c.packed.size(), out.data(), c.count, 1));
		// Even on failure the source pointer must not pass the end of the data.
		EXPECT_LE(p, c.packed.data() + c.packed.size());
	}
}
