// The Falxon's instrument readings: needle angles, the clock, the attitude ball and the
// altitude drum's wheels.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/maths/maths.h"
#include "source/cockpits/falxon_instruments.h"

namespace
{
// Feeds known speeds, heights, times and orientations to the instrument reading functions and
// compares the results with values worked out by hand. Needle and hand angles are in radians and
// turn negative as the reading grows. The tests share only this constant, so they can run in any
// order.
constexpr float PI = 3.14159265358979f;
}

TEST(FalxonInstruments, AirspeedDialRunsSixtyThenNinetyThenSixtyDegreesAFiftyKnots)
{
	// The scale is uneven: 75 knots is 60 degrees for the first fifty plus half of the next 90, so
	// 105 degrees or 7 PI / 12. Readings stop at 0 and at 250 knots.
	const struct
	{
		float knots, angle;
	} cases[] = {
		{0.0f, 0.0f}, {25.0f, -PI / 6.0f}, {50.0f, -PI / 3.0f}, {75.0f, -7.0f * PI / 12.0f}, {100.0f, -5.0f * PI / 6.0f},
		{150.0f, -7.0f * PI / 6.0f}, {200.0f, -3.0f * PI / 2.0f},
		// the dial's own constants put 250 knots at 330 degrees
		{250.0f, -11.0f * PI / 6.0f}, {400.0f, -11.0f * PI / 6.0f}, {-10.0f, 0.0f},
	};
	for (const auto &c : cases)
		EXPECT_NEAR(get_falxon_airspeed_angle_for(c.knots), c.angle, 1e-5f) << c.knots;
}

TEST(FalxonInstruments, SidewaysAirspeedStopsAtThirtyDegrees)
{
	// One degree a knot, keeping the sign, up to the stop on either side.
	const struct
	{
		float knots, degrees;
	} cases[] = {{0.0f, 0.0f}, {10.0f, 10.0f}, {-30.0f, -30.0f}, {45.0f, 30.0f}, {-80.0f, -30.0f}};
	for (const auto &c : cases)
		EXPECT_NEAR(get_falxon_sideways_airspeed_angle_for(c.knots), c.degrees * PI / 180.0f, 1e-5f) << c.knots;
}

TEST(FalxonInstruments, AltimeterTurnsOnceAThousandFeet)
{
	// Whole turns are dropped: 12750 feet leaves 750, three quarters of a turn.
	const struct
	{
		float feet, angle;
	} cases[] = {{0.0f, 0.0f}, {250.0f, -PI / 2.0f}, {1500.0f, -PI}, {12750.0f, -1.5f * PI}};
	for (const auto &c : cases)
		EXPECT_NEAR(get_falxon_altimeter_angle_for(c.feet), c.angle, 1e-4f) << c.feet;
}

TEST(FalxonInstruments, ClockHandsFromTheTimeOfDay)
{
	float h, m, s;
	get_falxon_clock_angles_for(15.5f * 3600.0f, &h, &m, &s);
	// 15:30 is 3.5 hours past twelve at 30 degrees an hour, so the hand moves smoothly between the
	// numerals.
	EXPECT_NEAR(h, 3.5f * -PI / 6.0f, 1e-4f);
	EXPECT_NEAR(m, 30.0f * -PI / 30.0f, 1e-4f);
	EXPECT_NEAR(s, 0.0f, 1e-4f);
	get_falxon_clock_angles_for(6.0f * 3600.0f + 15.0f * 60.0f + 45.0f, &h, &m, &s);
	EXPECT_NEAR(s, 45.0f * -PI / 30.0f, 1e-3f);
}

TEST(FalxonInstruments, AttitudeBallShowsPitchOrRollWhateverTheHeading)
{
	const struct
	{
		float heading, pitch, roll;
	} cases[] = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.3f, 0.0f}, {-2.5f, 0.0f, 0.4f}, {0.7f, -0.2f, 0.0f}, {2.0f, 0.0f, -1.2f}};
	for (const auto &c : cases)
	{
		matrix3x3 m;
		get_3d_transformation_matrix(m, c.heading, c.pitch, c.roll);
		float h, p, r;
		get_falxon_adi_attitude(m, &h, &p, &r);
		EXPECT_NEAR(h, 0.0f, 1e-4f) << c.heading;
		// Only magnitudes are compared, so the signs of pitch and roll are not fixed here. Each
		// case tilts about one axis at most.
		EXPECT_NEAR(std::fabs(p), std::fabs(c.pitch), 1e-4f) << c.heading;
		EXPECT_NEAR(std::fabs(r), std::fabs(c.roll), 1e-4f) << c.heading;
		EXPECT_FALSE(std::isnan(p));
	}
	// straight up, a rounding past one gives a right angle, not no angle
	matrix3x3 up = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0000001f}, {0.0f, 1.0000001f, 0.0f}};
	float h, p, r;
	get_falxon_adi_attitude(up, &h, &p, &r);
	EXPECT_FALSE(std::isnan(p));
	EXPECT_NEAR(std::fabs(p), PI / 2.0f, 1e-3f);
}

TEST(FalxonInstruments, AltitudeDrumRollsAroundEachThousand)
{
	// Within 20 feet of a change the wheel rolls 0.15 a foot: 990 is 10 feet in, giving 1.5, and
	// 9999 is 19 feet in, giving 2.85. Past the change the digit steps up and the roll restarts
	// negative, reaching -1.5 at 1010. Just above zero there is no roll, as at 10 feet.
	const struct
	{
		float feet;
		int wheel, digit;
		float roll;
	} cases[] = {
		{1010.0f, ALTITUDE_DRUM_THOUSANDS, 1, -1.5f},
		{990.0f, ALTITUDE_DRUM_THOUSANDS, 0, 1.5f},
		{10.0f, ALTITUDE_DRUM_THOUSANDS, 0, 0.0f},
		{2500.0f, ALTITUDE_DRUM_THOUSANDS, 2, 0.0f},
		{9999.0f, ALTITUDE_DRUM_THOUSANDS, 9, 2.85f},
		{12500.0f, ALTITUDE_DRUM_THOUSANDS, 2, 0.0f},
		{12500.0f, ALTITUDE_DRUM_TEN_THOUSANDS, 1, 0.0f},
		{9990.0f, ALTITUDE_DRUM_TEN_THOUSANDS, 0, 1.5f},
		{10010.0f, ALTITUDE_DRUM_TEN_THOUSANDS, 1, -1.5f},
	};
	for (const auto &c : cases)
	{
		int digit;
		float roll;
		get_falxon_altitude_drum_wheel(c.feet, c.wheel, &digit, &roll);
		EXPECT_EQ(digit, c.digit) << c.feet << " wheel " << c.wheel;
		EXPECT_NEAR(roll, c.roll, 1e-3f) << c.feet << " wheel " << c.wheel;
	}
}
