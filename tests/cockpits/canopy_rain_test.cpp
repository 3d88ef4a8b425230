// The canopy's rain: levels from the weather, the wiper's sweeps, drops, drying and the
// wiped bands.

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "engine/graphics/screens.h"
#include "engine/maths/maths.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "source/cockpits/canopy_rain.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/support/test_support.h"

namespace
{
// Tests the rain on the canopy in two layers. This fixture covers what needs no display: rain
// levels, the wiper's modes and timing, counts of drops and the bands to wipe; the second one
// draws on real 128 by 128 screens and counts the wet texels. Both work on the global canopy_rain
// state and on delta_time, which stands for the length of a frame, and both put the old values
// back afterwards. Time passes only through the update calls, so a test sets delta_time and then
// steps.
struct CanopyRain : ::testing::Test
{
	canopy_rain_state kept;
	float kept_delta = 0.0f;
	void SetUp() override
	{
		kept = canopy_rain;
		kept_delta = delta_time;
		// A cleared state is dry, with the wiper off, parked and without a pause.
		canopy_rain = {};
	}
	void TearDown() override
	{
		canopy_rain = kept;
		delta_time = kept_delta;
	}
	// n updates of dt seconds; the wiper's mode after each
	std::vector<int> run_wiper(int n, float dt)
	{
		delta_time = dt;
		std::vector<int> modes;
		for (int i = 0; i < n; i++)
		{
			update_wiper();
			modes.push_back(canopy_rain.wiper_mode);
		}
		return modes;
	}
	// seconds of 0.1 s updates until the wiper's mode is the wanted one
	float time_until_mode(int mode, float limit)
	{
		delta_time = 0.1f;
		float t = 0.0f;
		// The limit ends the loop if the mode never comes; the time returned is then about the
		// limit and fails the caller's comparison.
		while (canopy_rain.wiper_mode != mode && t < limit)
		{
			update_wiper();
			t += 0.1f;
		}
		return t;
	}
};
}

TEST_F(CanopyRain, LevelFromTheWeatherAndNoneAboveTheClouds)
{
	// Level 0 is no rain. Weather 3 gives the heaviest, 2 and 4 the lighter one, and above the
	// clouds even weather 3 gives 0. Modes outside 1 to 4 are fatal.
	const struct
	{
		int weather, above, level;
	} cases[] = {{1, 0, 0}, {2, 0, 1}, {3, 0, 2}, {4, 0, 1}, {3, 1, 0}, {2, 1, 0}};
	for (const auto &c : cases)
		EXPECT_EQ(get_rain_level_for_weather(c.weather, c.above), c.level) << c.weather << " " << c.above;
	EXPECT_FATAL(get_rain_level_for_weather(0, 0), "Invalid weather mode = 0");
	EXPECT_FATAL(get_rain_level_for_weather(5, 0), "Invalid weather mode = 5");
}

TEST_F(CanopyRain, ContinuousWipingSweepsAtOnceAndWithoutPause)
{
	toggle_wiper();
	EXPECT_EQ(canopy_rain.wiper_on, 1);
	run_wiper(1, 0.1f);
	EXPECT_EQ(canopy_rain.wiper_mode, WIPER_MODE_SWEEPING_OUT) << "countdown 0: the first update starts the sweep";
	// out in one second, back in one, then out again with no parking
	EXPECT_NEAR(time_until_mode(WIPER_MODE_SWEEPING_BACK, 5.0f), 1.1f, 0.15f);
	EXPECT_FLOAT_EQ(canopy_rain.wiper_position, WIPER_POSITION_MAX);
	EXPECT_NEAR(time_until_mode(WIPER_MODE_SWEEPING_OUT, 5.0f), 1.1f, 0.15f);
	// The position is set exactly to the end at each turn, so no error builds up over many sweeps.
	EXPECT_EQ(canopy_rain.wiper_position, 0.0f);

	// switched off mid-sweep: the sweep completes and parks
	run_wiper(3, 0.1f);
	toggle_wiper();
	// Three updates into the way out, about 0.7 s of it and the whole second back remain: 1.7 s,
	// and an update for the turn.
	EXPECT_NEAR(time_until_mode(WIPER_MODE_PARKED, 5.0f), 1.8f, 0.25f);
	run_wiper(20, 0.1f);
	EXPECT_EQ(canopy_rain.wiper_mode, WIPER_MODE_PARKED);
	EXPECT_EQ(canopy_rain.whole_position, 0);
}

TEST_F(CanopyRain, IntermittentWipingPausesFiveSecondsBetweenSweeps)
{
	// intermittent first, while parked: the first sweep waits the pause
	toggle_wiper_intermittent();
	EXPECT_FLOAT_EQ(canopy_rain.pause_length, 5.0f);
	// Set directly because toggle_wiper would start the first sweep at once, as the second half of
	// this test shows.
	canopy_rain.wiper_on = 1;
	// The five seconds of the pause and the update that begins the sweep.
	EXPECT_NEAR(time_until_mode(WIPER_MODE_SWEEPING_OUT, 20.0f), 5.1f, 0.15f);
	EXPECT_NEAR(time_until_mode(WIPER_MODE_PARKED, 20.0f), 2.1f, 0.25f) << "out and back";
	EXPECT_NEAR(time_until_mode(WIPER_MODE_SWEEPING_OUT, 20.0f), 5.1f, 0.15f);

	// switching the wiper on with intermittent set starts at once
	canopy_rain = {};
	toggle_wiper_intermittent();
	toggle_wiper();
	run_wiper(1, 0.1f);
	EXPECT_EQ(canopy_rain.wiper_mode, WIPER_MODE_SWEEPING_OUT);

	// and off again clears the pause
	toggle_wiper_intermittent();
	EXPECT_EQ(canopy_rain.intermittent, 0);
	EXPECT_EQ(canopy_rain.pause_length, 0.0f);
	EXPECT_EQ(canopy_rain.pause_countdown, 0.0f);
}

TEST_F(CanopyRain, WholePositionsFollowTheSweepAndABadModeIsFatal)
{
	canopy_rain.wiper_mode = WIPER_MODE_SWEEPING_OUT;
	run_wiper(1, 0.25f);
	EXPECT_EQ(canopy_rain.previous_whole_position, 0);
	// Sweeping 127 positions in a second, 0.25 s gives 31.75, cut to 31, and 0.5 s gives 63.5, cut
	// to 63. The previous whole position is kept because the band to wipe lies between the two.
	EXPECT_EQ(canopy_rain.whole_position, 31);
	run_wiper(1, 0.25f);
	EXPECT_EQ(canopy_rain.previous_whole_position, 31);
	EXPECT_EQ(canopy_rain.whole_position, 63);
	canopy_rain.wiper_mode = 3;
	EXPECT_FATAL(update_wiper(), "Invalid wiper mode = 3");
}

TEST_F(CanopyRain, DropAndDryCountsTruncateTheFrameTime)
{
	const struct
	{
		float frame_time;
		int level, drops;
	} cases[] = {{0.005f, 1, 0}, {0.025f, 1, 2}, {0.025f, 2, 15}, {0.1f, 2, 60}, {1.0f, 1, 100}};
	// The cases fit 100 drops a second at level 1 and 600 at level 2, cut to whole drops: 0.025 s
	// at level 1 is 2.5, so 2, and 0.005 s is 0.5, so none.
	for (const auto &c : cases)
		EXPECT_EQ(get_rain_drop_count(c.frame_time, c.level), c.drops) << c.frame_time << " " << c.level;
	EXPECT_EQ(get_rain_dry_count(0.025f), 40);
}

TEST_F(CanopyRain, RainStatesRainDryForAMinuteAndRainAgain)
{
	delta_time = 0.5f;
	// With no rain before, level 0 stays dry and does not start the drying.
	step_rain_state(0);
	EXPECT_EQ(canopy_rain.rain_state, RAIN_STATE_DRY);
	step_rain_state(2);
	EXPECT_EQ(canopy_rain.rain_state, RAIN_STATE_RAINING);
	// into cloud: drying for 60 s
	step_rain_state(0);
	EXPECT_EQ(canopy_rain.rain_state, RAIN_STATE_DRYING);
	EXPECT_FLOAT_EQ(canopy_rain.drying_timer, 60.0f);
	int updates = 0;
	while (canopy_rain.rain_state == RAIN_STATE_DRYING && updates < 1000)
	{
		step_rain_state(0);
		updates++;
	}
	EXPECT_EQ(canopy_rain.rain_state, RAIN_STATE_DRY);
	// At 0.5 s an update, 120 updates use up the 60 s and the state changes on the one after.
	EXPECT_EQ(updates, 121);
	// rain again while drying goes straight back to raining
	step_rain_state(1);
	step_rain_state(0);
	step_rain_state(1);
	EXPECT_EQ(canopy_rain.rain_state, RAIN_STATE_RAINING);
	// The timer is cleared when the rain returns, so the next drying gets its full minute.
	EXPECT_EQ(canopy_rain.drying_timer, 0.0f);
}

TEST_F(CanopyRain, DropTexelsUseTheGeneratorsLowBits)
{
	const struct
	{
		int value, texel;
	} cases[] = {{0, 0}, {127, 127}, {128, 0}, {32767, 127}, {1000, 1000 & 127}};
	// The low seven bits give a texel from 0 to 127: 128 wraps to 0, and 1000 leaves 104 after
	// seven times 128.
	for (const auto &c : cases)
		EXPECT_EQ(get_rain_texel(c.value), c.texel) << c.value;
}

TEST_F(CanopyRain, WipeBandsByTypeBetweenTheTwoPositions)
{
	const struct
	{
		int type, previous, current, x1, y1, x2, y2;
	} cases[] = {
		{WIPE_TYPE_RIGHT_TO_LEFT, 10, 20, 107, 0, 117, 127},
		{WIPE_TYPE_LEFT_TO_RIGHT, 20, 10, 10, 0, 20, 127},
		{WIPE_TYPE_BOTTOM_TO_TOP, 0, 5, 0, 122, 127, 127},
		{WIPE_TYPE_TOP_TO_BOTTOM, 127, 120, 0, 120, 127, 127},
	};
	// Bands include both ends and span 0 to 127 the other way. Sweeps from the right or the bottom
	// are mirrored: 10 to 20 becomes 127 - 20 = 107 to 127 - 10 = 117. The second case moves
	// backwards, from 20 to 10, and still gives its smaller edge first.
	for (const auto &c : cases)
	{
		int x1, y1, x2, y2;
		get_wipe_band(c.type, c.previous, c.current, &x1, &y1, &x2, &y2);
		EXPECT_EQ(x1, c.x1) << c.type;
		EXPECT_EQ(y1, c.y1) << c.type;
		EXPECT_EQ(x2, c.x2) << c.type;
		EXPECT_EQ(y2, c.y2) << c.type;
	}
	int x1, y1, x2, y2;
	EXPECT_FATAL(get_wipe_band(WIPE_TYPE_INVALID, 0, 1, &x1, &y1, &x2, &y2), "WIPE_TYPE_INVALID");
}

TEST_F(CanopyRain, APresentAreaNeedsAWipeTypeAnAbsentOneNone)
{
	for (int type : {0, 5, 9, -1})
		EXPECT_FATAL(register_canopy_glass_area(CANOPY_GLASS_AREA_A, 1, nullptr, type), "WIPE_TYPE_INVALID");
	// An absent area is never wiped, so the type 0 that is fatal for a present one is accepted
	// here.
	register_canopy_glass_area(CANOPY_GLASS_AREA_B, 0, nullptr, 0);
	EXPECT_EQ(canopy_rain.areas[CANOPY_GLASS_AREA_B].present, 0);
	register_canopy_glass_area(CANOPY_GLASS_AREA_A, 1, nullptr, WIPE_TYPE_BOTTOM_TO_TOP);
	EXPECT_EQ(canopy_rain.areas[CANOPY_GLASS_AREA_A].wipe_type, WIPE_TYPE_BOTTOM_TO_TOP);
	clear_canopy_glass_areas();
	EXPECT_EQ(canopy_rain.areas[CANOPY_GLASS_AREA_A].present, 0);
}

namespace
{
// Glass screens on a display: the wet pattern is white, the glass starts clear.
struct CanopyGlass : graphics_fixture
{
	canopy_rain_state kept;
	float kept_delta = 0.0f;
	screen *source = nullptr, *glass = nullptr, *mask = nullptr;
	void SetUp() override
	{
		graphics_fixture::SetUp();
		unlock_screen(main_screen);
		kept = canopy_rain;
		kept_delta = delta_time;
		canopy_rain = {};
		source = create_screen(128, 128, 0);
		glass = create_screen(128, 128, 0);
		mask = create_screen(128, 128, 0);
		fill(source, 255);
		fill(glass, 0);
		fill(mask, 0);
	}
	void TearDown() override
	{
		canopy_rain = kept;
		delta_time = kept_delta;
		set_active_screen(main_screen);
		graphics_fixture::TearDown();
	}
	// Paints the whole screen one grey and makes the main screen active again, so that later
	// drawing does not land on the screen just filled.
	static void fill(screen *s, int grey)
	{
		set_active_screen(s);
		fill_screen_rectangle(0, 0, 127, 127, colour{(std::uint8_t)grey, (std::uint8_t)grey, (std::uint8_t)grey, 255});
		set_active_screen(main_screen);
	}
	// Returns the texels that are not black, each as y * 128 + x. The screen is locked while its
	// memory is read, so it must not be locked already.
	std::set<int> wet_texels(screen *s)
	{
		std::set<int> wet;
		EXPECT_EQ(lock_screen(s), 1);
		const int bytes = get_screen_bytes_per_pixel(s);
		const auto *data = reinterpret_cast<const std::uint8_t *>(get_screen_data(s));
		for (int y = 0; y < 128; y++)
			for (int x = 0; x < 128; x++)
			{
				// Starts at zero so that a two-byte pixel leaves the upper bytes clear.
				std::uint32_t p = 0;
				std::memcpy(&p, data + y * get_screen_pitch(s) + x * bytes, bytes == 4 ? 4 : 2);
				// The mask drops the top byte, where a four-byte pixel may hold its alpha; opaque
				// black counts as dry.
				if (p & 0xffffff)
					wet.insert(y * 128 + x);
			}
		unlock_screen(s);
		return wet;
	}
};
}

TEST_F(CanopyGlass, DropsSpreadOverTheGlass)
{
	canopy_rain.rain_level = 2;
	delta_time = 0.5f;
	// A fixed seed gives the same drops at each run.
	set_random_seed(1234);
	add_rain_drops(source, glass);
	// 300 drops, each at two texels half the glass apart
	const std::set<int> wet = wet_texels(glass);
	// 300 drops of two texels make at most 600 wet ones, and overlaps can only lower that, so 400
	// leaves room.
	EXPECT_GT(wet.size(), 400u);
	int left = 0, top = 0;
	for (int t : wet)
	{
		left += t % 128 < 64;
		top += t / 128 < 64;
	}
	// Each of the two halves, left and top, must hold more than a quarter of the wet texels; drops
	// kept to the right or to the bottom would fail.
	EXPECT_GT(left, (int)wet.size() / 4);
	EXPECT_GT(top, (int)wet.size() / 4);
}

TEST_F(CanopyGlass, DryingClearsAndAFullSourceWetsTheGlass)
{
	reset_rain_texture(source, glass);
	EXPECT_EQ(wet_texels(glass).size(), 128u * 128u) << "a flight that starts in rain has wet glass at once";
	delta_time = 1.0f;
	set_random_seed(99);
	dry_rain_texture(glass);
	const std::size_t after = wet_texels(glass).size();
	// Drying picks its texels at random, so the test asks for at least a thousand cleared, not for
	// an exact count.
	EXPECT_LT(after, 128u * 128u - 1000u);
	clear_rain_texture(glass);
	EXPECT_TRUE(wet_texels(glass).empty());
}

TEST_F(CanopyGlass, TheWiperClearsItsBandOnlyWhileItSweeps)
{
	reset_rain_texture(source, glass);
	canopy_rain.previous_whole_position = 10;
	canopy_rain.whole_position = 20;
	// The band is set up but the wiper is parked, so nothing may be cleared.
	canopy_rain.wiper_mode = WIPER_MODE_PARKED;
	wipe_rain_texture(mask, glass, WIPE_TYPE_LEFT_TO_RIGHT);
	EXPECT_EQ(wet_texels(glass).size(), 128u * 128u) << "parked";
	canopy_rain.wiper_mode = WIPER_MODE_SWEEPING_OUT;
	wipe_rain_texture(mask, glass, WIPE_TYPE_LEFT_TO_RIGHT);
	const std::set<int> wet = wet_texels(glass);
	// Columns 10 to 20 with both ends are 11, which leaves 117 of 128 wet in each row. The loop
	// below checks the columns on either side of both edges, at the top, middle and bottom.
	EXPECT_EQ(wet.size(), 128u * (128u - 11u));
	for (int y : {0, 64, 127})
	{
		EXPECT_EQ(wet.count(y * 128 + 9), 1u);
		EXPECT_EQ(wet.count(y * 128 + 10), 0u);
		EXPECT_EQ(wet.count(y * 128 + 20), 0u);
		EXPECT_EQ(wet.count(y * 128 + 21), 1u);
	}
}

TEST_F(CanopyGlass, AbsentAreasAreNeitherWetNorWiped)
{
	canopy_rain.source = source;
	canopy_rain.main_texture = glass;
	screen *area = create_screen(128, 128, 0);
	fill(area, 0);
	// The area has a texture although it is registered as absent, so it stays dry because of the
	// flag and not for want of a screen.
	canopy_rain.areas[CANOPY_GLASS_AREA_B].texture = area;
	register_canopy_glass_area(CANOPY_GLASS_AREA_B, 0, nullptr, 0);
	canopy_rain.wiper_mode = WIPER_MODE_SWEEPING_OUT;
	delta_time = 0.1f;
	// The first step turns the dry state to raining and the second runs within it, so both ways of
	// wetting the glass are tried on the absent area.
	step_rain_state(2);
	step_rain_state(2);
	EXPECT_FALSE(wet_texels(glass).empty());
	EXPECT_TRUE(wet_texels(area).empty());
	canopy_rain.source = canopy_rain.main_texture = canopy_rain.areas[CANOPY_GLASS_AREA_B].texture = nullptr;
}
