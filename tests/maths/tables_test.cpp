// The sine, reciprocal and inverse square root tables and the shared random generator.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/maths/maths.h"
#include "engine/system/timing.h"

namespace {

// The tables are filled once for the whole suite, not once per test. The tests only read them, so
// they can run in any order or alone.
struct tables_fixture : ::testing::Test
{
	static void SetUpTestSuite() { initialise_maths(); }
};

TEST_F(tables_fixture, AnglesTurnIntoWrappedTableIndices)
{
	const float pi = 3.14159265358979f;
	// An angle is scaled by 4096 / (2 pi), truncated to an integer and masked with 0xfff. A
	// quarter turn back gives -1024, which the mask turns into 3072; one and a quarter turns give
	// 5120, which becomes 1024. The last row scales to about -1.3, truncates to -1 and wraps to
	// 4095.
	struct index_case { float angle; int index; float sine; float cosine; } cases[] = {
		{0.0f, 0, 0.0f, 1.0f},
		{pi / 2, 1024, 1.0f, 0.0f},
		{-pi / 2, 3072, -1.0f, 0.0f},
		{pi, 2048, 0.0f, -1.0f},
		{2 * pi + pi / 2, 1024, 1.0f, 0.0f},
		{-0.0001f, 0, 0.0f, 1.0f},        // truncation toward zero, then the mask
		{-0.002f, 4095, -0.0015f, 1.0f},
	};
	for (const index_case &c : cases)
	{
		EXPECT_EQ(get_sine_table_index(c.angle), c.index) << c.angle;
		EXPECT_NEAR(get_table_sine(c.angle), c.sine, 1e-4) << c.angle;
		EXPECT_NEAR(get_table_cosine(c.angle), c.cosine, 1e-4) << c.angle;
	}
	// Cosine reads the sine table a quarter turn, or 1024 entries, further on. The sum 4096 must
	// wrap to entry 0, which holds an exact zero, so no tolerance is allowed here.
	EXPECT_EQ(sine_table[(3072 + 1024) & 0xfff], 0.0f);   // cos -pi / 2 is entry 0
	EXPECT_EQ(sine_table[1], (float)std::sin(6.28318530718 / 4096.0));
}

TEST_F(tables_fixture, TableSinesAreWithinOneStep)
{
	// Truncating the index loses less than one step of angle, about 0.00153 rad, and a sine never
	// changes faster than its angle. The error therefore stays within one step, and the extra 1%
	// leaves room for float rounding.
	const double step = 6.28318530718 / 4096.0;
	for (float angle = -20.0f; angle < 20.0f; angle += 0.0137f)
	{
		ASSERT_NEAR(get_table_sine(angle), std::sin(angle), step * 1.01) << angle;
		ASSERT_NEAR(get_table_cosine(angle), std::cos(angle), step * 1.01) << angle;
	}
}

TEST_F(tables_fixture, ReciprocalTables)
{
	// Each table holds its numerator divided by the index, so entry 8 of the 2 table is 2 / 8 =
	// 0.25 and entry 64 of the 16 table is 16 / 64 = 0.25. Index 0 is not read, as it has no
	// reciprocal.
	struct reciprocal_case { const float *table; int i; float value; } cases[] = {
		{reciprocal_table, 1, 1.0f}, {reciprocal_table, 4, 0.25f}, {reciprocal_table, 16383, 1.0f / 16383.0f},
		{reciprocal_2_table, 8, 0.25f}, {reciprocal_4_table, 1023, 4.0f / 1023.0f},
		{reciprocal_8_table, 2, 4.0f}, {reciprocal_16_table, 64, 0.25f},
	};
	for (const reciprocal_case &c : cases)
		EXPECT_FLOAT_EQ(c.table[c.i], c.value) << c.i;
}

TEST_F(tables_fixture, InverseSquareRootEstimates)
{
	EXPECT_EQ(inverse_square_root_table[256], 255);
	// 1.0 reads back as mantissa 255 with exponent 126, never 0.5
	EXPECT_EQ(std::bit_cast<std::uint32_t>(get_inverse_square_root_estimate(1.0f)), (126u << 23) | (255u << 15));
	// Exponent 126 with mantissa 255 / 256 is 0.5 x (1 + 255 / 256) = 0.99805, just under the true
	// 1.0.
	EXPECT_NEAR(get_inverse_square_root_estimate(1.0f), 0.998f, 0.0005f);
	EXPECT_NEAR(get_inverse_square_root_estimate(4.0f), 0.5f, 0.5f / 128);
	// Multiplying by 1.37 spreads the samples evenly over thirteen decades. The tolerances scale
	// with the exact result, so they bound the relative error at every size.
	for (float x = 1e-6f; x < 1e7f; x *= 1.37f)
	{
		float exact = 1.0f / std::sqrt(x);
		ASSERT_NEAR(get_inverse_square_root_estimate(x), exact, exact / 128) << x;
		ASSERT_NEAR(get_inverse_square_root_1_step(x), exact, exact * 1e-4f) << x;
		ASSERT_NEAR(get_inverse_square_root_2_steps(x), exact, exact * 1e-6f) << x;
	}
}

TEST(RandomGenerator, SequenceFromAKnownSeed)
{
	set_random_seed(1);
	// From seed 1 the state becomes 1103515245 + 12345 = 1103527590. Its bits from 16 upwards,
	// masked to 15 bits, give the first value, 16838.
	const int expected[] = {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419, 16212, 4086};
	for (int value : expected)
		EXPECT_EQ(get_random_value(), value);

	set_random_seed(-7);
	EXPECT_EQ(get_random_seed(), -7);
	int state = -7;
	int first = get_seeded_random_value(&state);
	EXPECT_EQ(get_random_value(), first);
	EXPECT_EQ(get_random_seed(), state);   // every draw advances the shared seed

	// a weapon's values from its entity index: the same on every machine
	int index = 4321;
	// The expected value is computed unsigned because the product overflows 32 bits: unsigned
	// arithmetic wraps by definition, while signed overflow is undefined.
	EXPECT_EQ(get_seeded_random_value(&index), (int)(((4321u * 1103515245u + 12345u) >> 16) & 0x7fff));
}

std::uint32_t clock_value;
std::uint32_t test_clock(void) { return clock_value; }

TEST(RandomGenerator, SeedFromTheClockNeverZero)
{
	set_timing_clock_override(test_clock);
	clock_value = 0;
	set_random_seed_from_time();
	EXPECT_EQ(get_random_seed(), 1);
	clock_value = 98765;
	set_random_seed_from_time();
	EXPECT_EQ(get_random_seed(), 98765);
	// The override outlives the test body, so without this line later tests in the same process
	// would still read clock_value.
	set_timing_clock_override(nullptr);
}

}  // namespace
