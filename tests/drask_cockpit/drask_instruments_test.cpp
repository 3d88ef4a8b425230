// The Drask's breakpoint tables, needles, bar gauges and range counter, and the angles
// its 3D HSI and ADI take.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "source/cockpits/drask_cockpit_layout.h"
#include "source/cockpits/drask_instruments.h"
#include "source/dynamics/dynamics.h"
#include "source/view3d/view3d_window.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/support/test_support.h"

namespace
{
// Checks the instrument tables by lookup alone, and the drawn instruments by the pixels they
// light. Table rows hold x, y and a value, rise by value and end with a FLT_MAX marker that must
// never be taken for a row. The drawing tests put values into a dynamics record that the fixture
// puts in place of the current one, call an instrument for a panel and count pixels that are not
// zero. The screen therefore has to be clear before a count. The remaining tests check the range
// counter's drums, the drift limit and the ADI angles as plain numbers.
const drask_instrument_entry small_table[] = {{10, 20, 0.0f}, {11, 21, 10.0f}, {12, 22, 20.0f}, {0, 0, FLT_MAX}};

// Saves the global window and dynamics pointer and puts them back in TearDown, because model dies
// with the fixture and the pointer must not outlive it.
struct DraskPanelScreen : graphics_fixture
{
	window_3d kept_window;
	dynamics_record *kept_dynamics = nullptr;
	dynamics_record model{};
	void SetUp() override
	{
		open_display(640, 480);
		kept_window = full_screen_3d_window;
		kept_dynamics = current_flight_dynamics;
		window_3d &w = full_screen_3d_window;
		// A window of 640 x 480 with no offset and not wide makes layout coordinates equal to
		// screen pixels, which the pixel checks rely on.
		w.width = 640.0f, w.height = 480.0f, w.integer_width = 640, w.integer_height = 480;
		w.ix_640_480 = w.iy_640_480 = 0, w.x_640_480 = w.y_640_480 = 0.0f, w.wide = 0;
		current_flight_dynamics = &model;
		set_drask_instrument_colours();
	}
	void TearDown() override
	{
		current_flight_dynamics = kept_dynamics;
		full_screen_3d_window = kept_window;
		close_display();
	}
	int lit_pixels(void) const
	{
		int n = 0;
		for (int y = 0; y < 480; y++)
			for (int x = 0; x < 640; x++)
				n += pixel(x, y) != 0;
		return n;
	}
};
}

// A row covers values from its own up to, but not including, the next row's: 9.99 gives row 0 and
// 10 gives row 1. Values below the first row still give row 0 and finite ones past the end give
// the last row, even FLT_MAX itself. Infinities and NaN give null.
TEST(DraskInstrumentTable, FindsTheEntryCoveringAValueAndNeverTheEndMarker)
{
	struct
	{
		float value;
		int expected;   // entry index, -1 none
	} cases[] = {
		{-5.0f, 0}, {0.0f, 0}, {9.99f, 0}, {10.0f, 1}, {15.0f, 1}, {20.0f, 2}, {1.0e30f, 2}, {FLT_MAX, 2},
		{std::numeric_limits<float>::infinity(), -1}, {-std::numeric_limits<float>::infinity(), -1},
		{std::numeric_limits<float>::quiet_NaN(), -1},
	};
	for (const auto &c : cases)
	{
		const drask_instrument_entry *e = find_instrument_table_entry(small_table, c.value);
		if (c.expected < 0)
			EXPECT_EQ(e, nullptr) << c.value;
		else
			EXPECT_EQ(e, &small_table[c.expected]) << c.value;
	}
}

TEST(DraskInstrumentTable, EveryTableIsSortedAndEndsWithItsMarker)
{
	for (const drask_dial_layout &d : drask_dial_layouts)
	{
		const drask_instrument_entry *t = get_drask_dial_table(d.panel, d.element);
		ASSERT_NE(t, nullptr);
		int n = 0;
		// The marker is what stops the walk. Afterwards n is both the number of real rows and the
		// index of the marker.
		while (t[n].value != FLT_MAX)
		{
			if (n > 0)
			{
				EXPECT_GT(t[n].value, t[n - 1].value) << d.panel << " " << d.element;
			}
			n++;
		}
		EXPECT_EQ(n, d.entries);
		EXPECT_EQ(t[n].x, 0);
		EXPECT_EQ(t[n].y, 0);
	}
	// the telling rows of the main panel
	const drask_instrument_entry *altimeter = get_drask_dial_table(24, DRASK_DIAL_ALTIMETER_LONG);
	EXPECT_EQ(altimeter[0].x, 75);
	EXPECT_EQ(altimeter[0].y, 372);
	const drask_instrument_entry *airspeed = get_drask_dial_table(24, DRASK_DIAL_AIRSPEED);
	EXPECT_EQ(airspeed[0].x, 129);
	EXPECT_EQ(airspeed[0].y, 338);
	EXPECT_EQ(get_drask_dial_table(24, DRASK_DIAL_CLOCK_HOUR)[0].y, 424);
	EXPECT_EQ(get_drask_dial_table(24, DRASK_DIAL_CLOCK_MINUTE)[0].y, 418);
	EXPECT_EQ(get_drask_dial_table(17, DRASK_DIAL_FUEL), nullptr);
}

TEST(DraskInstrumentTable, AnAltitudeOf1250PutsTheNeedlesOn250And1250)
{
	// The long needle's table spans one turn of 1000, so it gets the remainder, 250; the short
	// needle takes the full 1250.
	const drask_instrument_entry *longer = find_instrument_table_entry(get_drask_dial_table(24, DRASK_DIAL_ALTIMETER_LONG), std::fmod(1250.0f, 1000.0f));
	const drask_instrument_entry *shorter = find_instrument_table_entry(get_drask_dial_table(24, DRASK_DIAL_ALTIMETER_SHORT), 1250.0f);
	EXPECT_LE(longer->value, 250.0f);
	// Reading the row after the found one stays inside the table, since the lookup never returns
	// the marker.
	EXPECT_GT(longer[1].value, 250.0f);
	EXPECT_LE(shorter->value, 1250.0f);
	EXPECT_GT(shorter[1].value, 1250.0f);
}

TEST_F(DraskPanelScreen, BarsLightTheirEntriesUpToTheValue)
{
	const drask_instrument_entry *temperature = get_drask_bar_table(24, DRASK_BAR_TEMPERATURE_1, 0);
	struct
	{
		float value;
		// A row lights when its value is at or below the one shown. Unlike the lookup, -1 lights
		// nothing instead of falling back to row 0. FLT_MAX lights all 74 rows without the marker,
		// and infinity lights none.
		int pixels;
	} cases[] = {{-1.0f, 0}, {0.0f, 1}, {10.0f, 1}, {25.0f, 2}, {600.0f, 25}, {1000.0f, 74}, {FLT_MAX, 74},
		{std::numeric_limits<float>::infinity(), 0}};
	for (const auto &c : cases)
	{
		clear();
		draw_instrument_bar(temperature, c.value, drask_orange_instrument_colour);
		EXPECT_EQ(lit_pixels(), c.pixels) << c.value;
	}
	clear();
	draw_instrument_bar(temperature, 0.0f, drask_orange_instrument_colour);
	EXPECT_NE(pixel(496, 454), 0);
}

TEST_F(DraskPanelScreen, TorqueAtZeroOrBelowLightsTheBottomPixelOfEachColumn)
{
	for (float torque : {0.0f, -20.0f})
	{
		// Without this the second torque would pass on pixels left by the first.
		clear();
		model.left_engine_torque.value = torque;
		model.right_engine_torque.value = torque;
		draw_drask_torque_gauges(24);
		EXPECT_EQ(lit_pixels(), 4) << torque;
		for (int x : {457, 458, 471, 472})
			EXPECT_NE(pixel(x, 450), 0) << x;
	}
	clear();
	model.left_engine_torque.value = 110.0f;
	model.right_engine_torque.value = 0.0f;
	draw_drask_torque_gauges(24);
	// The left gauge lights 72 pixels in each of its two columns, and the right one at zero only
	// the bottom pixel of each: 144 + 2 = 146.
	EXPECT_EQ(lit_pixels(), 2 * 72 + 2);
	EXPECT_FATAL(draw_drask_torque_gauges(23), "Cannot draw instrument on panel");
}

TEST_F(DraskPanelScreen, AnInfiniteAltitudeDrawsNoNeedleAndAnAirspeedPastTheScaleRestsAtItsEnd)
{
	model.barometric_altitude.value = std::numeric_limits<float>::infinity();
	draw_drask_altimeter(24);
	EXPECT_EQ(lit_pixels(), 0);
	// Speeds are given in metres per second, so 500 km/h goes in as about 138.9. The screen is
	// still blank from the altimeter check, so the pixels found below come from this indicator.
	model.indicated_airspeed.value = 500.0f / 3.6f;
	model.indicated_lateral_airspeed.value = -150.0f / 3.6f;
	draw_drask_airspeed_indicator(24);
	const drask_instrument_entry *airspeed = get_drask_dial_table(24, DRASK_DIAL_AIRSPEED);
	int last = 0;
	// Stops one row before the marker, on the last real row.
	while (airspeed[last + 1].value != FLT_MAX)
		last++;
	EXPECT_NE(pixel(airspeed[last].x, airspeed[last].y), 0);
	const drask_instrument_entry *sideways = get_drask_dial_table(24, DRASK_DIAL_SIDEWAYS_AIRSPEED);
	EXPECT_NE(pixel(sideways[0].x, sideways[0].y), 0);
	EXPECT_FATAL(draw_drask_airspeed_indicator(22), "Cannot draw instrument on panel");
}

TEST(DraskRangeCounter, DrumsShowTheRangeAndRollWhileADigitChanges)
{
	struct
	{
		float range;
		int tens, units, tenths;
		// A drum rolls over the last tenth of its step: 12.395 is 123.95 tenths, and (0.95 - 0.9)
		// * 30 = 1.5. The units drum joins in only when the tenths show 9, and the tens drum only
		// when the units show 9 too, as at 19.999.
		float roll_tenths, roll_units, roll_tens;
	} cases[] = {
		{12.34f, 1, 2, 3, 0.0f, 0.0f, 0.0f},
		{12.395f, 1, 2, 3, 1.5f, 0.0f, 0.0f},
		{12.999f, 1, 2, 9, 2.7f, 2.7f, 0.0f},
		{19.999f, 1, 9, 9, 2.7f, 2.7f, 2.7f},
		{0.005f, 0, 0, 0, 0.0f, 0.0f, 0.0f},
	};
	for (const auto &c : cases)
	{
		const drask_range_drums d = get_drask_range_drums(c.range);
		EXPECT_EQ(d.digit[2], c.tens) << c.range;
		EXPECT_EQ(d.digit[1], c.units) << c.range;
		EXPECT_EQ(d.digit[0], c.tenths) << c.range;
		EXPECT_NEAR(d.roll[0], c.roll_tenths, 0.05f) << c.range;
		EXPECT_NEAR(d.roll[1], c.roll_units, 0.05f) << c.range;
		EXPECT_NEAR(d.roll[2], c.roll_tens, 0.05f) << c.range;
	}
}

TEST_F(DraskPanelScreen, TheRangeCounterGivesTheCallerItsViewportBack)
{
	// An uneven viewport, so that one put back as the full screen would be noticed.
	set_viewport(10.0f, 20.0f, 300.0f, 200.0f);
	draw_drask_waypoint_range_counter(24);
	EXPECT_EQ(clip_rectangle.ix_min, 10);
	EXPECT_EQ(clip_rectangle.iy_min, 20);
	EXPECT_EQ(clip_rectangle.ix_max, 300);
	EXPECT_EQ(clip_rectangle.iy_max, 200);
	// without a gunship: 000 in the window, nothing outside it
	EXPECT_GT(lit_pixels(), 0);
	for (int y = 0; y < 480; y++)
		for (int x = 0; x < 640; x++)
			if (pixel(x, y))
			{
				EXPECT_GE(x, 179);
				EXPECT_LE(x, 189);
				EXPECT_GE(y, 384);
				EXPECT_LE(y, 388);
			}
	EXPECT_FATAL(draw_drask_waypoint_range_counter(25), "Cannot draw instrument on panel");
}

TEST(DraskHsi, TheDriftIsClampedTo30Degrees)
{
	const float degree = 0.017453292f;
	// Angles are in radians. The limit keeps the sign, and a drift inside it passes unchanged.
	EXPECT_NEAR(clamp_drask_drift(40.0f * degree), 30.0f * degree, 1.0e-5f);
	EXPECT_NEAR(clamp_drask_drift(-40.0f * degree), -30.0f * degree, 1.0e-5f);
	EXPECT_NEAR(clamp_drask_drift(20.0f * degree), 20.0f * degree, 1.0e-6f);
}

TEST(DraskAdi, AnglesOfALevelAttitudeAndARoundedMatrixPastOne)
{
	matrix3x3 m;
	get_3d_transformation_matrix(m, 0.7f, 0.2f, -0.3f);
	float h, p, r;
	get_drask_adi_angles(m, &h, &p, &r);
	EXPECT_TRUE(std::isfinite(h) && std::isfinite(p) && std::isfinite(r));
	// Rounding can push a matrix element just past 1, where asin gives NaN. The pitch must come
	// out as a quarter turn; its sign is not checked.
	matrix3x3 up = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0000002f}, {0.0f, -1.0f, 0.0f}};
	get_drask_adi_angles(up, &h, &p, &r);
	EXPECT_TRUE(std::isfinite(p));
	EXPECT_NEAR(std::fabs(p), 1.5707963f, 1.0e-3f);
}
