/*
 * Drives the frame timing from a hand-set millisecond counter, and checks number conversion, the
 * FPU control word and the date calls. The fixture installs the fake clock and takes the first
 * reading; a test then moves fake_now, calls update_delta_time and reads the globals delta_time
 * and frame_rate. The clock override and the fixed rate outlive a test unless they are reset, so
 * TearDown undoes both.
 */
#include <gtest/gtest.h>

#include "engine/system/timing.h"
#include "tests/support/test_support.h"

namespace {

std::uint32_t fake_now;
std::uint32_t fake_clock(void) { return fake_now; }

struct clock_fixture : ::testing::Test
{
	void SetUp() override
	{
		// The clock must be set and installed before initialise_delta_time takes its reading. The
		// first step then measures 1040 - 1000 = 40 ms.
		fake_now = 1000;
		set_timing_clock_override(fake_clock);
		clear_fixed_frame_rate();
		initialise_delta_time();
	}
	void TearDown() override
	{
		clear_fixed_frame_rate();
		set_timing_clock_override(nullptr);
	}
};

TEST_F(clock_fixture, DeltaTimeFollowsTheClock)
{
	struct step { std::uint32_t advance; float expected; } steps[] = {
		{40, 0.04f},
		{0, 1.0f},     // the same millisecond counts as a whole second
		{250, 0.25f},
	};
	for (const step &s : steps)
	{
		fake_now += s.advance;
		update_delta_time();
		EXPECT_FLOAT_EQ(delta_time, s.expected);
		EXPECT_FLOAT_EQ(frame_rate, 1.0f / s.expected);
	}
}

TEST_F(clock_fixture, DeltaTimeIsRightAcrossTheClockWrap)
{
	// 16 ms to the wrap and 16 after it make 32, which unsigned subtraction gives without a
	// special case.
	fake_now = 0xfffffff0u;
	initialise_delta_time();
	fake_now = 0x10u;
	update_delta_time();
	EXPECT_FLOAT_EQ(delta_time, 0.032f);
}

TEST_F(clock_fixture, FixedRateIgnoresTheClockAndKeepsTheRing)
{
	EXPECT_NEAR(get_average_frame_time(), 0.1f, 1e-5);
	set_fixed_frame_rate(25.0f);
	for (int i = 0; i < 5; i++)
	{
		fake_now += 7 + i * 100;
		update_delta_time();
		EXPECT_FLOAT_EQ(delta_time, 0.04f);
		EXPECT_FLOAT_EQ(frame_rate, 25.0f);
	}
	// Under a fixed rate a delta time set by hand is ignored and doesn't enter the average either.
	set_delta_time(0.5f);
	EXPECT_FLOAT_EQ(delta_time, 0.04f);
	EXPECT_NEAR(get_average_frame_time(), 0.1f, 1e-5);
	clear_fixed_frame_rate();
	set_delta_time(0.5f);
	EXPECT_FLOAT_EQ(delta_time, 0.5f);
	// One of 200 entries of 0.1 was replaced by 0.5: (19.9 + 0.5) / 200 = 0.102. The five
	// fixed-rate frames left no trace.
	EXPECT_NEAR(get_average_frame_time(), (199 * 0.1f + 0.5f) / 200.0f, 1e-5);
}

TEST(Timing, ConversionsTruncateWhateverTheRounding)
{
	struct conv { double value; int expected; } cases[] = {
		{2.7, 2}, {-2.7, -2}, {0.999, 0}, {-0.5, 0}, {1e6 + 0.9, 1000000}, {-3.0, -3},
	};
	set_fpu_rounding_nearest();
	for (const conv &c : cases)
	{
		// 99 is none of the expected results, so the first conversion has to write r.
		int r = 99;
		convert_float_to_int((float)c.value, &r);
		EXPECT_EQ(r, c.expected) << c.value;
		set_fpu_rounding_up();
		convert_double_to_int(c.value, &r);
		EXPECT_EQ(r, c.expected) << c.value;
	}
	// Rounding up was requested last, yet the conversion leaves the mask at chop.
	EXPECT_EQ(get_fpu_control_word() & FPU_ROUNDING_MASK, FPU_ROUNDING_CHOP);
}

TEST(Timing, ControlWordIsPerThreadShadow)
{
	// Bits 8-9 hold the precision and bits 10-11 the rounding. Down sets 0x0400 and single clears
	// 0x0300, so 0x027f becomes 0x047f; the low bits stay.
	set_fpu_control_word(0x027f);
	set_fpu_rounding_down();
	set_fpu_precision_single();
	EXPECT_EQ(get_fpu_control_word(), 0x047f);
	set_fpu_precision_double();
	set_fpu_rounding_up();
	EXPECT_EQ(get_fpu_control_word(), 0x0a7f);
	set_fpu_precision_extended();
	set_fpu_rounding_chop();
	EXPECT_EQ(get_fpu_control_word(), 0x0f7f);
	// real arithmetic is untouched: nearest rounding still holds
	volatile float a = 1.0f, b = 3.0f;
	// Chopping would give a quotient one unit lower in the last place.
	EXPECT_EQ(a / b, 1.0f / 3.0f);
}

TEST(Timing, DateAndTimeOfDayAreInRange)
{
	int day, month, year;
	get_current_date(&day, &month, &year);
	EXPECT_GE(day, 1);
	EXPECT_LE(day, 31);
	EXPECT_GE(month, 1);
	EXPECT_LE(month, 12);
	EXPECT_GE(year, 0);
	EXPECT_LT(year, 100);
	int t = get_current_time_of_day();
	EXPECT_GE(t, 0);
	EXPECT_LT(t, 86400);
	EXPECT_EQ(empty_timing_hook(5), 5);
}

}  // namespace
