// The campaign world's root: the session's calendar, clock, weather and wind, the sector
// grid and its sides, the forces, and the session stream's blocks that carry them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/maths/maths.h"
#include "engine/system/timing.h"
#include "source/entity/entity_types.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/special/session/session.h"
#include "tests/entity/entity_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Checks the campaign world's root by setting values through the entity accessors, stepping time
// with update() and comparing the results with figures worked out by hand. The stream tests pack a
// world, rebuild an empty one, unpack into it and compare plain-value snapshots from read_world(),
// since entity pointers do not outlast the rebuild. A saved game is read into a session and forces
// made beforehand, while a join transfer creates its own. PinnedCampaign extends the fixture with
// a filled-in world and compares its packed bytes with fixed hex strings. The delta time, the
// session pointer and the pack buffer are shared global state.
struct CampaignRoot : EntityTest
{
	void SetUp() override
	{
		EntityTest::SetUp();
		create_sector_grid();
	}

	// An empty world made as SetUp made it.
	void fresh_world(int mode)
	{
		// The old world goes first, then the local-only entities, then the grid, so the stream
		// read next finds the sectors it sets sides on. Session and forces are not made here: a
		// saved-game test must create them itself, a join test must not. Callers fetch their
		// entities again afterwards.
		reinitialise();
		create_local_only_entities(mode);
		create_sector_grid();
	}

	void TearDown() override
	{
		// update() leaves its last step in the global delta time, so it is put back to zero before
		// the next test can inherit it.
		set_delta_time(0.0f);
		EntityTest::TearDown();
	}

	entity *make_session(void)
	{
		// The attribute list is variadic and ends at ENTITY_ATTR_END. No parent is named, yet the
		// session is expected to turn up in the update list on its own.
		return create_local_entity(ENTITY_TYPE_SESSION, -1, ENTITY_ATTR_END);
	}

	entity *make_force(entity *session, int side)
	{
		// The session must exist first because the force is linked into its force list. The order
		// of calls is the order the tests depend on when they compare forces one by one. The
		// colour is the side plus 5, so a mix-up of the two fields would show.
		return create_local_entity(ENTITY_TYPE_FORCE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_FORCE, session, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_COLOUR, side + 5, ENTITY_ATTR_END);
	}

	void update(entity *en, float dt)
	{
		// The update takes its time step from the global delta time, so that has to be set first.
		// A step of 0 runs the update's rules without moving the clock, which the night-skipping
		// test relies on.
		set_delta_time(dt);
		update_client_server_entity(en);
	}

	std::vector<unsigned char> pack(int mode)
	{
		// The size goes in as the capacity, 1048576 bytes, and comes back as the bytes written.
		// The buffer is cut to that length so that readers get the stream's true end. A failure is
		// reported with EXPECT because ASSERT cannot be used in a function that returns a value.
		std::vector<unsigned char> buffer(1 << 20);
		int size = (int)buffer.size();
		EXPECT_EQ(pack_session(buffer.data(), &size, mode), 0);
		buffer.resize((std::size_t)size);
		return buffer;
	}
};

// A start date, the days to add and the date expected, the last three fields being the result.
struct date_case
{
	int day, month, year, days;
	int new_day, new_month, new_year;
};

TEST(SessionCalendar, DaysAreAddedBeforeTheyAreStored)
{
	// The 59-day case uses up January's 31 days and February's 28 and lands on 1 March. The
	// 400-day case is one year of 365 days plus 35: 15 June goes to year 2048, which wraps to 0,
	// then 15 days reach 30 June and 20 more reach 20 July.
	const date_case cases[] = {
		{31, 1, 1998, 1, 1, 2, 1998},
		{28, 2, 1998, 1, 1, 3, 1998},
		{28, 2, 2000, 1, 1, 3, 2000},   // no leap years
		{31, 12, 1998, 1, 1, 1, 1999},
		{30, 4, 1998, 2, 2, 5, 1998},
		{1, 1, 1998, 59, 1, 3, 1998},
		{31, 3, 1998, 0, 31, 3, 1998},
		{15, 6, 2047, 400, 20, 7, 0},   // the year wraps in its 11 bits
	};
	for (const date_case &c : cases)
	{
		// advance_date changes its arguments in place, so copies are passed and the case keeps its
		// start date for the failure text.
		int day = c.day, month = c.month, year = c.year;
		// The sum is made in full ints. The session's day field has 5 bits, so 31 + 1 stored there
		// first would become 0 and the month would never turn.
		advance_date(&day, &month, &year, c.days);
		EXPECT_EQ(day, c.new_day) << c.day << "." << c.month << " + " << c.days;
		EXPECT_EQ(month, c.new_month) << c.day << "." << c.month << " + " << c.days;
		EXPECT_EQ(year, c.new_year) << c.day << "." << c.month << " + " << c.days;
	}
}

TEST(SessionCalendar, DaySegmentsAndPresets)
{
	// Each segment owns its first second: 21599.5 is still night and 21600 (06:00) is dawn. Day
	// starts at 08:00, dusk at 18:00 and night at 20:00. Night runs across midnight, which is why
	// it appears at both ends of the list.
	const std::pair<float, int> segments[] = {{0.0f, DAY_SEGMENT_TYPE_NIGHT}, {21599.5f, DAY_SEGMENT_TYPE_NIGHT}, {21600.0f, DAY_SEGMENT_TYPE_DAWN},
		{28800.0f, DAY_SEGMENT_TYPE_DAY}, {64799.0f, DAY_SEGMENT_TYPE_DAY}, {64800.0f, DAY_SEGMENT_TYPE_DUSK}, {72000.0f, DAY_SEGMENT_TYPE_NIGHT}};
	for (auto [time, segment] : segments)
		EXPECT_EQ(get_day_segment_type(time), segment) << time;
	EXPECT_EQ(get_day_segment_start_time(DAY_SEGMENT_TYPE_DUSK), 64800.0f);
	// 42600 seconds is 11:50. A preset the table lacks stops the program with a message instead of
	// returning some default time.
	EXPECT_EQ(get_preset_time_of_day(3), 42600.0f);
	EXPECT_FATAL(get_preset_time_of_day(7), "SESSION: No time of day specified for preset 7");
}

TEST(SessionCalendar, ARandomTimeOfDayLeavesTheSharedGeneratorAlone)
{
	// The value the shared generator gives next is taken first, then the seed is set again. If any
	// of the calls below drew from that generator or reseeded it, the last comparison would see a
	// different value.
	set_random_seed(1234);
	const int expected = get_random_value();
	set_random_seed(1234);
	for (int seed = 0; seed < 200; seed++)
	{
		// The seeds start at 0 and are spread by a large step, up to 199 * 7919 = 1575881, well
		// inside an int. The result must lie in the half-open range from 0 to a day, so the clock
		// never starts at a full 86400.
		float t = get_random_time_of_day_from_seed(seed * 7919);
		EXPECT_GE(t, 0.0f);
		EXPECT_LT(t, ONE_DAY);
	}
	// The form without a seed is held to the same rule: it may not draw from the shared generator
	// either.
	get_random_time_of_day();
	EXPECT_EQ(get_random_value(), expected);
	// the same seed gives the same time on every machine
	EXPECT_EQ(get_random_time_of_day_from_seed(99), get_random_time_of_day_from_seed(99));
}

TEST_F(CampaignRoot, ASessionStartsOnNewYearsDayAndBecomesTheWorldsRoot)
{
	// Same method as in the time of day test: making a session must not use up a shared random
	// value, or everything drawn afterwards would shift.
	set_random_seed(77);
	const int expected = get_random_value();
	set_random_seed(77);
	entity *session = make_session();
	EXPECT_EQ(get_random_value(), expected);
	ASSERT_EQ(session_entity, session);
	EXPECT_EQ(get_local_entity_int_value(session, INT_TYPE_DAY), 1);
	EXPECT_EQ(get_local_entity_int_value(session, INT_TYPE_MONTH), 1);
	EXPECT_EQ(get_local_entity_int_value(session, INT_TYPE_YEAR), 1998);
	EXPECT_EQ(get_local_entity_int_value(session, INT_TYPE_LOCAL_WEATHER_MODEL), 1);
	EXPECT_EQ(get_local_entity_parent(session, LIST_TYPE_UPDATE), get_update_entity());
	// The starting time is not fixed by this test, so the segment is compared with the one that
	// time gives, not with a constant.
	EXPECT_EQ(get_local_entity_int_value(session, INT_TYPE_DAY_SEGMENT_TYPE),
		get_day_segment_type(get_local_entity_float_value(session, FLOAT_TYPE_TIME_OF_DAY)));
	// bit fields keep the low bits that fit
	set_local_entity_int_value(session, INT_TYPE_DAY, 33);
	// 33 is 32 + 1, and the 5 bits of the day keep only the 1. Nothing clamps or refuses the
	// value, so callers must do their date arithmetic before storing.
	EXPECT_EQ(get_local_entity_int_value(session, INT_TYPE_DAY), 1);
	destroy_local_entity_family(session);
	// The global pointer is cleared when its session is destroyed, so code that tests it for null
	// does not reach a dead entity.
	EXPECT_EQ(session_entity, nullptr);
}

TEST_F(CampaignRoot, MidnightAdvancesTheDateByEveryDayPassed)
{
	entity *session = make_session();
	// 86399.9 + 0.2 passes 86400 by 0.1, and 31 January becomes 1 February. Floats of this size
	// are about 0.008 apart, hence the tolerance of 0.01 below.
	set_local_entity_float_value(session, FLOAT_TYPE_TIME_OF_DAY, 86399.9f);
	set_local_entity_int_value(session, INT_TYPE_DAY, 31);
	update(session, 0.2f);
	EXPECT_NEAR(get_local_entity_float_value(session, FLOAT_TYPE_TIME_OF_DAY), 0.1f, 0.01f);
	EXPECT_EQ(get_local_entity_int_value(session, INT_TYPE_DAY), 1);
	EXPECT_EQ(get_local_entity_int_value(session, INT_TYPE_MONTH), 2);

	// three days in one update
	set_local_entity_float_value(session, FLOAT_TYPE_TIME_OF_DAY_ACCELERATION, 1000.0f);
	// 259.2 seconds at 1000 times speed are 259200 seconds, exactly three days, so one update has
	// to cross several midnights and not just one.
	update(session, 3.0f * 86.4f);
	EXPECT_EQ(get_local_entity_int_value(session, INT_TYPE_DAY), 4);
	// Four midnights have been crossed by now, one in the first update and three in this one, yet
	// three elapsed days are expected: the 0.2 seconds of the first update do not make a day.
	EXPECT_EQ(get_local_entity_int_value(session, INT_TYPE_ELAPSED_DAYS), 3);

	// a clock that is no time at all starts the day again rather than spin
	set_local_entity_float_value(session, FLOAT_TYPE_TIME_OF_DAY_ACCELERATION, 1.0e30f);
	// At 1e30 a float's steps are far larger than 86400, so taking off one day at a time would
	// leave the value unchanged and a loop doing so would never end.
	update(session, 1.0f);
	EXPECT_EQ(get_local_entity_float_value(session, FLOAT_TYPE_TIME_OF_DAY), 0.0f);
}

TEST_F(CampaignRoot, SkippingTheNightJumpsToDawn)
{
	entity *session = make_session();
	set_local_entity_int_value(session, INT_TYPE_SKIP_NIGHT_TIME, 1);
	set_local_entity_float_value(session, FLOAT_TYPE_ELAPSED_TIME_OF_DAY, 0.0f);
	// 72001 is one second into the night. Dawn is 86400 - 72001 + 21600 = 35999 seconds away, and
	// the elapsed time must grow by that much even though the update itself has no time step.
	// Midnight lies in between, so the date moves from 1 to 2.
	set_local_entity_float_value(session, FLOAT_TYPE_TIME_OF_DAY, 72001.0f);
	update(session, 0.0f);
	EXPECT_EQ(get_local_entity_float_value(session, FLOAT_TYPE_TIME_OF_DAY), 21600.0f);
	EXPECT_EQ(get_local_entity_float_value(session, FLOAT_TYPE_ELAPSED_TIME_OF_DAY), 36000.0f - 1.0f);
	EXPECT_EQ(get_local_entity_int_value(session, INT_TYPE_DAY), 2);
	EXPECT_EQ(get_local_entity_int_value(session, INT_TYPE_DAY_SEGMENT_TYPE), DAY_SEGMENT_TYPE_DAWN);

	// 05:00 is night as well, but midnight is already past: the clock jumps to the same day's dawn
	// and the date stays at 2.
	set_local_entity_float_value(session, FLOAT_TYPE_TIME_OF_DAY, 18000.0f);
	update(session, 0.0f);
	EXPECT_EQ(get_local_entity_float_value(session, FLOAT_TYPE_TIME_OF_DAY), 21600.0f);
	EXPECT_EQ(get_local_entity_int_value(session, INT_TYPE_DAY), 2);

	// In daylight the option has no effect, and with a zero step the clock stays exactly where it
	// was.
	set_local_entity_float_value(session, FLOAT_TYPE_TIME_OF_DAY, 50000.0f);
	update(session, 0.0f);
	EXPECT_EQ(get_local_entity_float_value(session, FLOAT_TYPE_TIME_OF_DAY), 50000.0f);
}

// A distance from the cell's centre and what the weather should be there: the mode, the mode it is
// blending into and how far the blend has come, from 0 to 1.
struct weather_case
{
	float distance;   // as a share of the radius
	int mode, target;
	float fraction;
};

TEST_F(CampaignRoot, TheRainCellGoesFromDryToHeavyRainTowardsItsCentre)
{
	entity *session = make_session();
	const float r = 30000.0f;
	const vec3d centre = {40000.0f, 0.0f, 40000.0f};
	set_local_entity_float_value(session, FLOAT_TYPE_WEATHER_RADIUS, r);
	set_local_entity_vec3d(session, VEC3D_TYPE_WEATHER_POSITION, &centre);
	// The expected values fit a cell cut into thirds of its radius. Dry turns into light rain over
	// the outer third: at 0.7 the blend is (1 - 0.7) * 3 = 0.9. Light turns into heavy rain over
	// the middle third: at 0.5 it is (2/3 - 0.5) * 3 = 0.5. In the inner third it is heavy rain
	// throughout.
	const weather_case cases[] = {
		{1.0f, WEATHERMODE_DRY, WEATHERMODE_DRY, 0.0f},
		{1.2f, WEATHERMODE_DRY, WEATHERMODE_DRY, 0.0f},
		{0.833f, WEATHERMODE_DRY, WEATHERMODE_LIGHT_RAIN, 0.5f},
		{0.7f, WEATHERMODE_DRY, WEATHERMODE_LIGHT_RAIN, 0.9f},
		{0.5f, WEATHERMODE_LIGHT_RAIN, WEATHERMODE_HEAVY_RAIN, 0.5f},
		{0.1f, WEATHERMODE_HEAVY_RAIN, WEATHERMODE_HEAVY_RAIN, 0.0f},
	};
	for (const weather_case &c : cases)
	{
		// The point moves from the centre along x alone, so its distance is exactly the given
		// share of the radius.
		const vec3d p = {centre.x + c.distance * r, 0.0f, centre.z};
		int mode, target;
		float fraction;
		get_session_weather_at_position(&p, &mode, &target, &fraction);
		EXPECT_EQ(mode, c.mode) << c.distance;
		EXPECT_EQ(target, c.target) << c.distance;
		EXPECT_NEAR(fraction, c.fraction, 0.01f) << c.distance;
		// The single-mode query rounds the blend to the nearer of the two modes, with one half
		// going to the target. It is checked against the fraction just returned, not the table's,
		// so rounding near 0.5 cannot make the two disagree.
		EXPECT_EQ(get_weather_mode_at_position(&p), fraction >= 0.5f ? target : mode);
	}
	// no cell: dry everywhere, fully
	set_local_entity_float_value(session, FLOAT_TYPE_WEATHER_RADIUS, 0.0f);
	int mode, target;
	float fraction;
	get_session_weather_at_position(&centre, &mode, &target, &fraction);
	EXPECT_EQ(mode, WEATHERMODE_DRY);
	EXPECT_EQ(target, WEATHERMODE_DRY);
	// With a radius of 0 the fraction is 1, while outside a real cell it is 0. Both modes are dry
	// in either case, so the blend gives the same weather.
	EXPECT_EQ(fraction, 1.0f);
	// the whole map's mode without the local model, with its transition
	set_session_weather_mode(session, WEATHERMODE_LIGHT_RAIN);
	set_local_entity_int_value(session, INT_TYPE_TARGET_WEATHER_MODE, WEATHERMODE_HEAVY_RAIN);
	// 30 seconds bring the change to 0.5, so a session made with defaults takes 60 seconds for a
	// transition. The next 30 complete it: the target becomes the mode and the status returns to
	// 0, ready for another change.
	update(session, 30.0f);
	get_session_weather_at_position(&centre, &mode, &target, &fraction);
	EXPECT_EQ(mode, WEATHERMODE_LIGHT_RAIN);
	EXPECT_EQ(target, WEATHERMODE_HEAVY_RAIN);
	EXPECT_FLOAT_EQ(fraction, 0.5f);
	update(session, 30.0f);
	EXPECT_EQ(get_local_entity_int_value(session, INT_TYPE_WEATHER_MODE), WEATHERMODE_HEAVY_RAIN);
	EXPECT_EQ(get_local_entity_float_value(session, FLOAT_TYPE_WEATHER_MODE_TRANSITIONAL_STATUS), 0.0f);
}

TEST_F(CampaignRoot, CellsTurnBackAtTheMapsEdge)
{
	entity *session = make_session();
	// One second at 100 m/s from 10 m inside the edge would end 90 m beyond it. The cell is placed
	// 1 m inside the edge and its x velocity changes sign. It is not mirrored, which would put it
	// 90 m inside. The rain and wind cells follow the same rule.
	const vec3d edge = {maximum_map_x - 10.0f, 0.0f, 30000.0f}, east = {100.0f, 0.0f, 0.0f};
	set_local_entity_vec3d(session, VEC3D_TYPE_WEATHER_POSITION, &edge);
	set_local_entity_vec3d(session, VEC3D_TYPE_WEATHER_VELOCITY, &east);
	set_local_entity_vec3d(session, VEC3D_TYPE_WIND_EFFECT_POSITION, &edge);
	set_local_entity_vec3d(session, VEC3D_TYPE_WIND_EFFECT_VELOCITY, &east);
	update(session, 1.0f);
	for (int type : {VEC3D_TYPE_WEATHER_POSITION, VEC3D_TYPE_WIND_EFFECT_POSITION})
	{
		vec3d p;
		get_local_entity_vec3d(session, type, &p);
		EXPECT_EQ(p.x, maximum_map_x - 1.0f);
	}
	vec3d v;
	get_local_entity_vec3d(session, VEC3D_TYPE_WEATHER_VELOCITY, &v);
	EXPECT_EQ(v.x, -100.0f);
	get_local_entity_vec3d(session, VEC3D_TYPE_WIND_EFFECT_VELOCITY, &v);
	EXPECT_EQ(v.x, -100.0f);
}

TEST_F(CampaignRoot, TheGustProfileScalesTheWind)
{
	// The gust factor is 0 at both ends of the cycle, so the wind does not jump when the value
	// starts again. It rises to a quarter above the base wind, falls to a quarter below and
	// recovers.
	const std::pair<float, float> knots[] = {{0.0f, 0.0f}, {1.0f / 7.0f, 0.25f}, {3.0f / 7.0f, -0.25f}, {0.5f, -0.1f}, {1.0f, 0.0f}};
	for (auto [value, gust] : knots)
		EXPECT_NEAR(get_wind_gust_factor(value), gust, 1e-5f) << value;

	entity *session = make_session();
	const vec3d cell = {30000.0f, 0.0f, 30000.0f};
	set_local_entity_vec3d(session, VEC3D_TYPE_WIND_EFFECT_POSITION, &cell);
	const vec3d east = {1.0f, 0.0f, 0.0f};
	set_local_entity_vec3d(session, VEC3D_TYPE_WIND_DIRECTION_VECTOR, &east);
	set_local_entity_float_value(session, FLOAT_TYPE_WIND_EFFECT_RADIUS, 10000.0f);
	set_local_entity_float_value(session, FLOAT_TYPE_WIND_MINIMUM_SPEED, 2.0f);
	set_local_entity_float_value(session, FLOAT_TYPE_WIND_MAXIMUM_SPEED, 12.0f);
	// A gusting value of 0.5 gives the factor -0.1 from the knots above, so each speed below is
	// multiplied by 1 - 0.1 = 0.9.
	set_local_entity_float_value(session, FLOAT_TYPE_WIND_GUSTING_VALUE, 0.5f);
	vec3d wind;
	const vec3d outside = {50000.0f, 0.0f, 30000.0f}, halfway = {35000.0f, 0.0f, 30000.0f};
	// The return value is how deep the point lies in the wind cell, not a speed. At 20000 m from
	// the centre, with a radius of 10000, it is 0 and only the minimum speed blows: 2 * 0.9 = 1.8.
	EXPECT_EQ(get_session_wind_velocity(&outside, &wind), 0.0f);
	EXPECT_NEAR(wind.x, 2.0f * 0.9f, 1e-4f);
	// 5000 m from the centre is half the radius, so the speed is halfway between the limits: 2 +
	// 0.5 * (12 - 2) = 7, and 6.3 after the gust.
	EXPECT_NEAR(get_session_wind_velocity(&halfway, &wind), 0.5f, 1e-5f);
	EXPECT_NEAR(wind.x, 7.0f * 0.9f, 1e-4f);
	EXPECT_EQ(wind.z, 0.0f);
}

TEST_F(CampaignRoot, APositionFindsTheSectorUnderIt)
{
	// The grid is 64 sectors a side, and the 65536 in the message below makes a sector 1024 m
	// wide. A sector owns its lower border and not its upper one: x = 1024 belongs to sector 1,
	// and the map ends just short of 65536.
	const float side = (float)world_sector_side, edge = 64.0f * side;
	const vec3d origin = {0.0f, 0.0f, 0.0f}, inside_first = {side - 0.5f, 0.0f, 0.0f}, second = {side, 0.0f, 0.0f},
				last = {edge - 1.0f, 0.0f, edge - 1.0f};
	EXPECT_EQ(get_local_sector_entity(&origin), get_local_raw_sector_entity(0, 0));
	EXPECT_EQ(get_local_sector_entity(&inside_first), get_local_raw_sector_entity(0, 0));
	EXPECT_EQ(get_local_sector_entity(&second), get_local_raw_sector_entity(1, 0));
	entity *corner = get_local_sector_entity(&last);
	ASSERT_NE(corner, nullptr);
	EXPECT_EQ(get_local_entity_int_value(corner, INT_TYPE_X_SECTOR), 63);
	EXPECT_EQ(get_local_entity_int_value(corner, INT_TYPE_Z_SECTOR), 63);
	// Asking by grid index outside the grid gives null, unlike asking by position, which is fatal.
	// Callers that walk to neighbouring sectors have to test for it.
	EXPECT_EQ(get_local_raw_sector_entity(64, 0), nullptr);
	EXPECT_EQ(get_local_raw_sector_entity(-1, 0), nullptr);

	// A position just below zero would become sector 0 if it were merely cut to an int, so this
	// case needs the position itself to be checked against the map.
	const vec3d west = {-0.001f, 0.0f, 0.0f}, east = {edge, 0.0f, 0.0f};
	EXPECT_FATAL(get_local_sector_entity(&west), "Position off map: (x = -0.001000, z = 0.000000)");
	EXPECT_FATAL(get_local_sector_entity(&east), "Position off map: (x = 65536.000000, z = 0.000000)");
	// from outside, the position is taken to the edge and counted
	set_comms_data_flow(1);
	// While data from another machine is being applied, a bad position must not stop the program:
	// x = 65536 lands in column 63 and the error count goes up. The flag is global and is put back
	// at once, or later bad positions in local code would be accepted too.
	EXPECT_EQ(get_local_sector_entity(&east), get_local_raw_sector_entity(63, 0));
	set_comms_data_flow(0);
	EXPECT_EQ(get_entity_data_error_count(), 1);
}

TEST_F(CampaignRoot, ASectorsSideIsCountedByTheForces)
{
	entity *session = make_session();
	entity *blue = make_force(session, SIDE_BLUE_FORCE), *red = make_force(session, SIDE_RED_FORCE);
	EXPECT_EQ(get_local_force_entity(SIDE_BLUE_FORCE), blue);
	EXPECT_EQ(get_local_force_entity(SIDE_RED_FORCE), red);
	// No force was made for the neutral side, so the lookup gives null. A sector can still be
	// neutral, so its change of side has to cope with a side that has no force.
	EXPECT_EQ(get_local_force_entity(SIDE_NEUTRAL), nullptr);
	entity *sector = get_local_raw_sector_entity(3, 4);
	set_local_entity_int_value(sector, INT_TYPE_SIDE, SIDE_BLUE_FORCE);
	set_local_entity_int_value(sector, INT_TYPE_SIDE, SIDE_BLUE_FORCE);   // no change, no count
	EXPECT_EQ(get_local_entity_int_value(blue, INT_TYPE_FORCE_SECTOR_COUNT), 1);
	// A change of hands takes one from the old side's count and adds one to the new side's, so the
	// counts stay equal to the sectors held.
	set_local_entity_int_value(sector, INT_TYPE_SIDE, SIDE_RED_FORCE);
	EXPECT_EQ(get_local_entity_int_value(blue, INT_TYPE_FORCE_SECTOR_COUNT), 0);
	EXPECT_EQ(get_local_entity_int_value(red, INT_TYPE_FORCE_SECTOR_COUNT), 1);
}

// The sides block as (side, length) runs up to the terminator.
std::vector<std::pair<int, int>> read_side_runs(const std::vector<unsigned char> &stream)
{
	std::vector<std::pair<int, int>> runs;
	// The sides come first in the join stream, so they can be read from its start without
	// unpacking anything else. Each run is a 2-bit side followed by a 16-bit length.
	open_unpack_buffer(stream.data(), (int)stream.size());
	for (;;)
	{
		int side = unpack_unsigned_data(2), length = unpack_unsigned_data(16);
		runs.push_back({side, length});
		// A length of 0 ends the block, and that pair is kept in the result, so the expected lists
		// end in {0, 0}. The limit of 100 runs stops the loop on a stream that has no terminator.
		if (length == 0 || runs.size() > 100)
			break;
	}
	close_unpack_buffer();
	return runs;
}

TEST_F(CampaignRoot, SectorSidesTravelAsRuns)
{
	for (int z = 0; z < 64; z++)
		for (int x = 0; x < 64; x++)
			set_local_entity_int_value(get_local_raw_sector_entity(x, z), INT_TYPE_SIDE, SIDE_BLUE_FORCE);
	// 64 * 64 = 4096 sectors of one side travel as a single run. The numbers are the sides: 0
	// neutral, 1 blue, 2 red.
	EXPECT_EQ(read_side_runs(pack(PACK_MODE_JOIN_TRANSFER)), (std::vector<std::pair<int, int>>{{1, 4096}, {0, 0}}));

	set_local_entity_int_value(get_local_raw_sector_entity(0, 0), INT_TYPE_SIDE, SIDE_RED_FORCE);
	set_local_entity_int_value(get_local_raw_sector_entity(5, 1), INT_TYPE_SIDE, SIDE_NEUTRAL);
	set_local_entity_int_value(get_local_raw_sector_entity(6, 1), INT_TYPE_SIDE, SIDE_NEUTRAL);
	std::vector<unsigned char> stream = pack(PACK_MODE_JOIN_TRANSFER);
	// Sectors are counted along x first, so (5, 1) is number 64 + 5 = 69. Red has number 0, blue 1
	// to 68, neutral 69 and 70, and blue the remaining 4096 - 71 = 4025. A neutral run shares its
	// side with the terminator and differs only by its length.
	EXPECT_EQ(read_side_runs(stream), (std::vector<std::pair<int, int>>{{2, 1}, {1, 68}, {0, 2}, {1, 4025}, {0, 0}}));

	// into a fresh grid
	fresh_world(1);
	ASSERT_EQ(unpack_session(stream.data(), (int)stream.size(), PACK_MODE_JOIN_TRANSFER), 0);
	EXPECT_EQ(get_local_entity_int_value(get_local_raw_sector_entity(0, 0), INT_TYPE_SIDE), SIDE_RED_FORCE);
	EXPECT_EQ(get_local_entity_int_value(get_local_raw_sector_entity(1, 0), INT_TYPE_SIDE), SIDE_BLUE_FORCE);
	EXPECT_EQ(get_local_entity_int_value(get_local_raw_sector_entity(6, 1), INT_TYPE_SIDE), SIDE_NEUTRAL);
	EXPECT_EQ(get_local_entity_int_value(get_local_raw_sector_entity(63, 63), INT_TYPE_SIDE), SIDE_BLUE_FORCE);

	// runs longer than the grid are not a stream of this world
	std::vector<unsigned char> bad(8, 0);
	// A single run of 5000 sectors is longer than the 4096 in the grid. Unpacking must answer 1,
	// for refused, and not write past the last sector. The buffer is zeroed so the bits after the
	// run are defined.
	open_pack_buffer(bad.data(), (int)bad.size());
	pack_unsigned_data(1, 2);
	pack_unsigned_data(5000, 16);
	close_pack_buffer();
	fresh_world(1);
	EXPECT_EQ(unpack_session(bad.data(), (int)bad.size(), PACK_MODE_JOIN_TRANSFER), 1);
}

TEST_F(CampaignRoot, TaskGenerationRowsTakeTheCampaignsPercentages)
{
	entity *force = make_force(make_session(), SIDE_BLUE_FORCE);
	// Frequency and urgency are given in percent and stored as fractions: 50 becomes 0.5 and 25
	// becomes 0.25. The first value is stored unscaled.
	set_force_task_generation_row(force, TASK_RECON, 1.0f, 50.0f, 25.0f);
	const force_task_generation_row *row = get_force_task_generation_row(force, TASK_RECON);
	ASSERT_NE(row, nullptr);
	EXPECT_EQ(row->valid, 1);
	EXPECT_FLOAT_EQ(row->first_value, 1.0f);
	EXPECT_FLOAT_EQ(row->frequency, 0.5f);
	EXPECT_FLOAT_EQ(row->urgency, 0.25f);
	// A row that was never set still exists and is marked not valid, so read_world() can read the
	// frequency of every task. Only an index outside the table gives null.
	EXPECT_EQ(get_force_task_generation_row(force, TASK_ADVANCE)->valid, 0);
	EXPECT_EQ(get_force_task_generation_row(force, NUM_ENTITY_SUB_TYPE_TASKS), nullptr);
	EXPECT_EQ(get_force_task_generation_row(force, -1), nullptr);
}

// A copy of the world in plain values. It holds no entity pointers, so it can be kept while the
// world is destroyed and built again, and then compared with the new one.
struct world_figures
{
	int day, month, year, elapsed_days, weather_mode, skip_night, version;
	float time_of_day, elapsed_time, weather_radius, lightning;
	vec3d weather_position;
	std::vector<int> force_sides, force_attitudes, sector_counts, criteria_types;
	std::vector<float> frequencies;
	std::vector<int> present, reserve;
	std::vector<int> sector_sides;
	std::vector<float> recon;
};

world_figures read_world(void)
{
	world_figures w = {};
	entity *s = session_entity;
	w.day = get_local_entity_int_value(s, INT_TYPE_DAY);
	w.month = get_local_entity_int_value(s, INT_TYPE_MONTH);
	w.year = get_local_entity_int_value(s, INT_TYPE_YEAR);
	w.elapsed_days = get_local_entity_int_value(s, INT_TYPE_ELAPSED_DAYS);
	w.weather_mode = get_local_entity_int_value(s, INT_TYPE_WEATHER_MODE);
	w.skip_night = get_local_entity_int_value(s, INT_TYPE_SKIP_NIGHT_TIME);
	w.version = get_local_entity_int_value(s, INT_TYPE_VERSION_NUMBER);
	w.time_of_day = get_local_entity_float_value(s, FLOAT_TYPE_TIME_OF_DAY);
	w.elapsed_time = get_local_entity_float_value(s, FLOAT_TYPE_ELAPSED_TIME_OF_DAY);
	w.weather_radius = get_local_entity_float_value(s, FLOAT_TYPE_WEATHER_RADIUS);
	w.lightning = get_local_entity_float_value(s, FLOAT_TYPE_LIGHTNING_TIMER);
	get_local_entity_vec3d(s, VEC3D_TYPE_WEATHER_POSITION, &w.weather_position);
	// The forces are read in list order and their figures appended, so two snapshots match only if
	// both worlds list their forces in the same order.
	for (entity *f = get_local_entity_first_child(s, LIST_TYPE_FORCE); f; f = get_local_entity_child_succ(f, LIST_TYPE_FORCE))
	{
		w.force_sides.push_back(get_local_entity_int_value(f, INT_TYPE_SIDE));
		w.force_attitudes.push_back(get_local_entity_int_value(f, INT_TYPE_FORCE_ATTITUDE));
		w.sector_counts.push_back(get_local_entity_int_value(f, INT_TYPE_FORCE_SECTOR_COUNT));
		// Type and first value are folded into one number, 3 and 30 giving 330, which stays
		// unambiguous while the value is below 100. The order of the list is kept, because a trip
		// through the stream reverses it.
		for (campaign_criteria_type *c = get_force_campaign_criteria(f); c; c = c->next)
			w.criteria_types.push_back(c->criteria_type * 100 + c->value1);
		for (int t = 0; t < NUM_ENTITY_SUB_TYPE_TASKS; t++)
			w.frequencies.push_back(get_force_task_generation_row(f, t)->frequency);
		for (int category = 0; category < NUM_FORCE_INFO_CATAGORIES; category++)
		{
			force_hardware_counts counts;
			get_force_hardware_counts(f, category, &counts);
			w.present.push_back(counts.present);
			w.reserve.push_back(counts.reserve);
		}
	}
	for (int z = 0; z < 64; z++)
		for (int x = 0; x < 64; x++)
		{
			entity *sector = get_local_raw_sector_entity(x, z);
			w.sector_sides.push_back(get_local_entity_int_value(sector, INT_TYPE_SIDE));
			// Reconnaissance is read for the red side alone, so a difference in blue's would not
			// be noticed.
			w.recon.push_back(get_sector_reconnaissance_expiry(sector, SIDE_RED_FORCE));
		}
	return w;
}

void expect_same_world(const world_figures &a, const world_figures &b)
{
	// The criteria lists are not compared here, since their order changes on the way. Each caller
	// checks them itself.
	EXPECT_EQ(a.day, b.day);
	EXPECT_EQ(a.month, b.month);
	EXPECT_EQ(a.year, b.year);
	EXPECT_EQ(a.elapsed_days, b.elapsed_days);
	EXPECT_EQ(a.weather_mode, b.weather_mode);
	EXPECT_EQ(a.skip_night, b.skip_night);
	EXPECT_EQ(a.version, b.version);
	// Values that lose precision in the stream get a tolerance: 1/16 for the times and the weather
	// position, a quarter of a second for the lightning timer. Everything else must come back
	// exactly.
	EXPECT_NEAR(a.time_of_day, b.time_of_day, 1.0f / 16.0f);
	EXPECT_NEAR(a.elapsed_time, b.elapsed_time, 1.0f / 16.0f);
	EXPECT_EQ(a.weather_radius, b.weather_radius);
	EXPECT_NEAR(a.lightning, b.lightning, 0.25f);
	EXPECT_NEAR(a.weather_position.x, b.weather_position.x, 1.0f / 16.0f);
	EXPECT_NEAR(a.weather_position.z, b.weather_position.z, 1.0f / 16.0f);
	EXPECT_EQ(a.force_sides, b.force_sides);
	EXPECT_EQ(a.force_attitudes, b.force_attitudes);
	EXPECT_EQ(a.sector_counts, b.sector_counts);
	EXPECT_EQ(a.frequencies, b.frequencies);
	EXPECT_EQ(a.present, b.present);
	EXPECT_EQ(a.reserve, b.reserve);
	EXPECT_EQ(a.sector_sides, b.sector_sides);
	EXPECT_EQ(a.recon, b.recon);
}

TEST_F(CampaignRoot, ASavedGameGivesBackTheSessionItsForcesAndSectors)
{
	entity *session = make_session();
	entity *blue = make_force(session, SIDE_BLUE_FORCE), *red = make_force(session, SIDE_RED_FORCE);
	set_local_entity_int_value(session, INT_TYPE_DAY, 17);
	set_local_entity_int_value(session, INT_TYPE_MONTH, 9);
	set_local_entity_int_value(session, INT_TYPE_ELAPSED_DAYS, 12);
	set_local_entity_int_value(session, INT_TYPE_SKIP_NIGHT_TIME, 1);
	set_local_entity_float_value(session, FLOAT_TYPE_TIME_OF_DAY, 45000.5f);
	set_local_entity_float_value(session, FLOAT_TYPE_ELAPSED_TIME_OF_DAY, 1234.25f);
	set_local_entity_float_value(session, FLOAT_TYPE_WEATHER_RADIUS, 25000.0f);
	set_session_weather_mode(session, WEATHERMODE_HEAVY_RAIN);
	set_local_entity_int_value(red, INT_TYPE_FORCE_ATTITUDE, FORCE_ATTITUDE_AGGRESSIVE);
	set_force_task_generation_row(blue, TASK_CLOSE_AIR_SUPPORT, 2.0f, 75.0f, 10.0f);
	set_force_hardware_reserve(red, ARMED_HELICOPTER, 12);
	// Each criterion goes to the head of the list, so adding 1, 2, 3 gives the order 3, 2, 1.
	for (int type : {1, 2, 3})
		add_force_campaign_criteria(blue, type, type * 10, 0, 0, 0, CAMPAIGN_CRITERIA_RESULT_SUCCESS, 0, 0, nullptr, nullptr);
	// The forces already exist when the sectors change hands, so their sector counts follow: 10
	// for red and 1 for blue. The snapshot then checks the counts as well as the sides.
	for (int x = 0; x < 10; x++)
		set_local_entity_int_value(get_local_raw_sector_entity(x, 2), INT_TYPE_SIDE, SIDE_RED_FORCE);
	set_local_entity_int_value(get_local_raw_sector_entity(30, 30), INT_TYPE_SIDE, SIDE_BLUE_FORCE);
	const world_figures before = read_world();
	ASSERT_EQ(before.criteria_types, (std::vector<int>{330, 220, 110}));
	const std::vector<unsigned char> stream = pack(PACK_MODE_SAVED_GAME);

	// the loader makes the session and the forces in the same order, then reads the game
	fresh_world(0);
	entity *loaded = make_session();
	make_force(loaded, SIDE_BLUE_FORCE);
	make_force(loaded, SIDE_RED_FORCE);
	ASSERT_EQ(unpack_session(stream.data(), (int)stream.size(), PACK_MODE_SAVED_GAME), 0);
	world_figures after = read_world();
	// each criterion is pushed at the head again: the list arrives in reverse
	EXPECT_EQ(after.criteria_types, (std::vector<int>{110, 220, 330}));
	expect_same_world(before, after);
	// Still two forces: reading a saved game fills in the forces that were made beforehand and
	// adds none.
	EXPECT_EQ(get_local_entity_child_count(loaded, LIST_TYPE_FORCE), 2);
}

TEST_F(CampaignRoot, AJoinTransferMakesTheSessionAndItsForces)
{
	entity *session = make_session();
	entity *blue = make_force(session, SIDE_BLUE_FORCE);
	make_force(session, SIDE_RED_FORCE);
	set_local_entity_int_value(session, INT_TYPE_DAY, 3);
	for (int type : {4, 5, 6})
		add_force_campaign_criteria(blue, type, 1, 0, 0, 0, CAMPAIGN_CRITERIA_RESULT_FAIL, 0, 0, nullptr, nullptr);
	// The index is kept because the pointer dies with this world. A joining machine must give each
	// entity the server's index, or later messages would name the wrong one.
	const int blue_index = get_local_entity_index(blue);
	// other members of the update list beside the session and the forces
	create_test_thing(-1, nullptr, 1);
	create_test_thing(-1, nullptr, 1);
	// each machine builds its own update list: the same members, each once
	auto update_members = [] {
		// The order may differ between machines, so the indices are sorted before they are
		// compared, and an entity listed twice would still show. The limit of 100 ends the walk if
		// the list has been linked into a loop.
		std::vector<int> members;
		for (entity *en = get_local_entity_first_child(get_update_entity(), LIST_TYPE_UPDATE); en && members.size() < 100;
			en = get_local_entity_child_succ(en, LIST_TYPE_UPDATE))
			members.push_back(get_local_entity_index(en));
		std::sort(members.begin(), members.end());
		return members;
	};
	const std::vector<int> server_members = update_members();
	// The session, two forces and the two extra entities make five.
	ASSERT_EQ(server_members.size(), 5u);
	const world_figures before = read_world();
	const std::vector<unsigned char> stream = pack(PACK_MODE_JOIN_TRANSFER);

	fresh_world(1);
	// Nothing is made beforehand here: the session and its forces are created from the stream, and
	// the checks below find them by the global pointer and by index.
	ASSERT_EQ(unpack_session(stream.data(), (int)stream.size(), PACK_MODE_JOIN_TRANSFER), 0);
	ASSERT_NE(session_entity, nullptr);
	EXPECT_EQ(get_local_entity_parent(session_entity, LIST_TYPE_UPDATE), get_update_entity());
	entity *joined_blue = get_local_entity_from_index(blue_index);
	ASSERT_EQ(get_local_entity_type(joined_blue), ENTITY_TYPE_FORCE);
	EXPECT_EQ(get_local_force_entity(SIDE_BLUE_FORCE), joined_blue);
	std::vector<int> types;
	for (campaign_criteria_type *c = get_force_campaign_criteria(joined_blue); c; c = c->next)
		types.push_back(c->criteria_type);
	// The sender's list runs 6, 5, 4, and pushing each at the head on arrival turns it round.
	EXPECT_EQ(types, (std::vector<int>{4, 5, 6}));
	world_figures after = read_world();
	after.criteria_types = before.criteria_types;
	expect_same_world(before, after);
	EXPECT_EQ(update_members(), server_members);
	destroy_all_local_entities();   // a consistent list unlinks cleanly
}

TEST_F(CampaignRoot, TheServerResendsTheMovingStateEveryMinute)
{
	entity *session = make_session();
	set_local_entity_float_value(session, FLOAT_TYPE_LIGHTNING_TIMER, 1000.0f);   // no strike to send
	connect();
	// 30 + 29 = 59 seconds send nothing. The next 2 seconds bring the total to 61, past the
	// minute, and exactly one message goes out for the session.
	update(session, 30.0f);
	update(session, 29.0f);
	EXPECT_TRUE(transmission_log.empty());
	update(session, 2.0f);
	ASSERT_EQ(transmission_log.size(), 1u);
	EXPECT_EQ(transmission_log[0].message, ENTITY_COMMS_UPDATE);
	EXPECT_EQ(transmission_log[0].entity_index, get_local_entity_index(session));

	// the update's fields, into another session
	set_local_entity_int_value(session, INT_TYPE_DAY, 9);
	set_local_entity_int_value(session, INT_TYPE_MONTH, 11);
	set_local_entity_float_value(session, FLOAT_TYPE_WEATHER_RADIUS, 12345.0f);
	unsigned char buffer[256];
	open_pack_buffer(buffer, sizeof buffer);
	// Packed on its own, outside a session stream, so the unpacker has to be given the entity and
	// its type instead of reading which entity follows.
	pack_local_entity_data(session, PACK_MODE_UPDATE_ENTITY);
	const int size = close_pack_buffer();
	entity *other = make_session();
	open_unpack_buffer(buffer, size);
	unpack_local_entity_data(other, ENTITY_TYPE_SESSION, PACK_MODE_UPDATE_ENTITY);
	// No overflow means the unpacker asked for no more bits than the packer wrote, so the two
	// agree on the length of the fields.
	EXPECT_EQ(get_unpack_buffer_overflow(), 0);
	close_unpack_buffer();
	EXPECT_EQ(get_local_entity_int_value(other, INT_TYPE_DAY), 9);
	EXPECT_EQ(get_local_entity_int_value(other, INT_TYPE_MONTH), 11);
	EXPECT_EQ(get_local_entity_float_value(other, FLOAT_TYPE_WEATHER_RADIUS), 12345.0f);
	EXPECT_NEAR(get_local_entity_float_value(other, FLOAT_TYPE_TIME_OF_DAY), get_local_entity_float_value(session, FLOAT_TYPE_TIME_OF_DAY), 0.0625f);

	// a month no calendar has, and a day past its month's end, come in as the nearest date
	set_local_entity_int_value(session, INT_TYPE_MONTH, 14);
	set_local_entity_int_value(session, INT_TYPE_DAY, 31);
	open_pack_buffer(buffer, sizeof buffer);
	pack_local_entity_data(session, PACK_MODE_UPDATE_ENTITY);
	close_pack_buffer();
	open_unpack_buffer(buffer, size);
	unpack_local_entity_data(other, ENTITY_TYPE_SESSION, PACK_MODE_UPDATE_ENTITY);
	close_unpack_buffer();
	EXPECT_EQ(get_local_entity_int_value(other, INT_TYPE_MONTH), 1);
	EXPECT_EQ(get_local_entity_int_value(other, INT_TYPE_DAY), 31);
}

TEST_F(CampaignRoot, AJoinedClientSeesTheCountdownOnlyAfterTheServersFirstSessionUpdate)
{
	entity *session = make_session();
	unsigned char update_stream[256];
	open_pack_buffer(update_stream, sizeof update_stream);
	pack_local_entity_data(session, PACK_MODE_UPDATE_ENTITY);
	const int update_size = close_pack_buffer();
	// The target is looked up through the global pointer on each call, because the join in every
	// round makes a new session and the one packed from is gone.
	auto apply_update = [&](int size) {
		open_unpack_buffer(update_stream, size);
		unpack_local_entity_data(session_entity, ENTITY_TYPE_SESSION, PACK_MODE_UPDATE_ENTITY);
		close_unpack_buffer();
	};
	const std::vector<unsigned char> stream = pack(PACK_MODE_JOIN_TRANSFER);
	// The second round matters: the first leaves the flag at 1, so only a join that clears it can
	// pass the check again.
	for (int round = 0; round < 2; round++)
	{
		fresh_world(1);
		ASSERT_EQ(unpack_session(stream.data(), (int)stream.size(), PACK_MODE_JOIN_TRANSFER), 0);
		EXPECT_EQ(get_session_countdown_seen(), 0) << round;   // the join clears what the last session showed
		// Three bytes end in the middle of the fields. The truncated update must not count as the
		// server's first, so the countdown stays hidden.
		apply_update(3);   // cut short: not applied
		EXPECT_EQ(get_session_countdown_seen(), 0) << round;
		apply_update(update_size);
		EXPECT_EQ(get_session_countdown_seen(), 1) << round;
	}
}

}  // namespace

namespace {

std::vector<unsigned char> pack_entity_alone(entity *en, int pack_mode)
{
	// One entity in its own buffer, starting at the first bit, so its bytes do not depend on what
	// else is in the world's stream. Closing the buffer returns the bytes used, and the vector is
	// cut to that.
	std::vector<unsigned char> buffer(4096);
	open_pack_buffer(buffer.data(), (int)buffer.size());
	pack_local_entity_data(en, pack_mode);
	buffer.resize((std::size_t)close_pack_buffer());
	return buffer;
}

// A session, its forces and a group with a value in every field that travels, each unlike
// its neighbours so that two fields swapped or one dropped change the bytes.
struct PinnedCampaign : CampaignRoot
{
	// Set by SetUp and read by the test's table of streams. The red force is not kept, since no
	// stream of its own is compared.
	entity *session = nullptr, *blue = nullptr, *group = nullptr;

	void SetUp() override
	{
		CampaignRoot::SetUp();
		session = make_session();
		const std::pair<int, float> floats[] = {{FLOAT_TYPE_TOUR_OF_DUTY_TIME, 7200.5f}, {FLOAT_TYPE_ELAPSED_TIME_OF_DAY, 1234.25f},
			{FLOAT_TYPE_LIGHTNING_TIMER, 17.5f}, {FLOAT_TYPE_TIME_OF_DAY, 43210.0f}, {FLOAT_TYPE_TIME_OF_DAY_ACCELERATION, 4.0f},
			{FLOAT_TYPE_WEATHER_RADIUS, 23456.0f}, {FLOAT_TYPE_WEATHER_MODE_TRANSITIONAL_PERIOD, 90.0f},
			{FLOAT_TYPE_WEATHER_MODE_TRANSITIONAL_STATUS, 0.375f}, {FLOAT_TYPE_WIND_EFFECT_RADIUS, 34567.0f},
			{FLOAT_TYPE_WIND_GUSTING_VALUE, 0.625f}, {FLOAT_TYPE_WIND_MINIMUM_SPEED, 3.5f}, {FLOAT_TYPE_WIND_MAXIMUM_SPEED, 11.0f}};
		for (auto [type, value] : floats)
			set_local_entity_float_value(session, type, value);
		// These go in after the session is made and overwrite what creation chose, such as the
		// time of day, so the packed bytes are the same on every run.
		const std::pair<int, int> ints[] = {{INT_TYPE_WEATHER_MODE, WEATHERMODE_LIGHT_RAIN}, {INT_TYPE_TARGET_WEATHER_MODE, WEATHERMODE_HEAVY_RAIN},
			{INT_TYPE_AUTO_ASSIGN_GUNSHIP, 1}, {INT_TYPE_DAY, 17}, {INT_TYPE_MONTH, 9}, {INT_TYPE_YEAR, 2001}, {INT_TYPE_ELAPSED_DAYS, 45},
			{INT_TYPE_INFINITE_FUEL, 1}, {INT_TYPE_INFINITE_WEAPONS, 0}, {INT_TYPE_SUPPRESS_AI_FIRE, 1}, {INT_TYPE_INVULNERABLE, 0},
			{INT_TYPE_SKIP_NIGHT_TIME, 1}, {INT_TYPE_WEATHER_INCREASING, 0}, {INT_TYPE_WIND_INCREASING, 1},
			{INT_TYPE_LOCAL_WEATHER_MODEL, 0}, {INT_TYPE_VERSION_NUMBER, 77}};
		for (auto [type, value] : ints)
			set_local_entity_int_value(session, type, value);
		const std::pair<int, vec3d> vectors[] = {{VEC3D_TYPE_WEATHER_POSITION, {1000.0f, 0.0f, 2000.0f}},
			{VEC3D_TYPE_WEATHER_VELOCITY, {12.0f, 0.0f, -34.0f}}, {VEC3D_TYPE_WIND_DIRECTION_VECTOR, {0.6f, 0.0f, 0.8f}},
			{VEC3D_TYPE_WIND_EFFECT_POSITION, {3000.0f, 0.0f, 4000.0f}}, {VEC3D_TYPE_WIND_EFFECT_VELOCITY, {-56.0f, 0.0f, 78.0f}}};
		for (const auto &[type, value] : vectors)
			set_local_entity_vec3d(session, type, &value);

		blue = make_force(session, SIDE_BLUE_FORCE);
		entity *red = make_force(session, SIDE_RED_FORCE);
		set_force_task_generation_row(blue, TASK_RECON, 1.0f, 50.0f, 25.0f);
		set_force_task_generation_row(red, TASK_ADVANCE, 1.0f, 75.0f, 12.5f);
		add_force_campaign_criteria(blue, 3, 30, 4, 5, 6, CAMPAIGN_CRITERIA_RESULT_SUCCESS, 0, 0, nullptr, nullptr);
		add_force_campaign_criteria(red, 2, 20, 0, 1, 0, CAMPAIGN_CRITERIA_RESULT_FAIL, 0, 0, nullptr, nullptr);
		set_local_entity_int_value(blue, INT_TYPE_FORCE_ATTITUDE, 0x5a);
		set_local_entity_float_value(blue, FLOAT_TYPE_SLEEP, 2.5f);

		// the entity tests' owner row is the group's: the real group type is put back
		install_default_entity_functions(ENTITY_TYPE_GROUP);
		install_default_entity_message_responses(ENTITY_TYPE_GROUP);
		overload_group_functions();
		overload_group_message_responses();
		// The position's components are written as doubles because that is how floating-point
		// values travel through a variadic list.
		group = create_local_entity(ENTITY_TYPE_GROUP, -1, ENTITY_ATTR_PARENT, LIST_TYPE_GROUP, blue, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE,
			GROUP_ATTACK_HELICOPTER, ENTITY_ATTR_INT_VALUE, INT_TYPE_LIST_TYPE, LIST_TYPE_AIR_REGISTRY, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION,
			1500.0, 0.0, 2500.0, ENTITY_ATTR_END);
		// Kills of 517 and losses of 300 do not fit in a byte, so a field made narrower would
		// change the packed bytes.
		const std::pair<int, int> group_ints[] = {{INT_TYPE_GROUP_CALLSIGN, 0xa7}, {INT_TYPE_GROUP_KILLS, 517}, {INT_TYPE_GROUP_LOSSES, 300},
			{INT_TYPE_GROUP_MODE, 2}, {INT_TYPE_ROUTE_NODE, 641}, {INT_TYPE_VERBOSE_OPERATIONAL_STATE, 5}};
		for (auto [type, value] : group_ints)
			set_local_entity_int_value(group, type, value);
		set_local_entity_float_value(group, FLOAT_TYPE_SLEEP, 3.75f);
	}
};

// The bytes were made by the packers as they stood before their fields became tables;
// saved games and peers rely on every bit of them.
TEST_F(PinnedCampaign, TheSessionForcesAndGroupsPackTheBytesSavedGamesAndPeersRelyOn)
{
	// A name for the failure text, the entity, the mode to pack it in and the expected bytes in
	// hex.
	struct pinned_stream
	{
		const char *name;
		entity *en;
		int pack_mode;
		const char *hex;
	};
	// The same entity appears under several modes because each mode carries its own set of fields:
	// the session takes 18 bytes for a browse transfer and far more for a join.
	const pinned_stream streams[] = {
		{"session join", session, PACK_MODE_JOIN_TRANSFER,
			"1a00202c803ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff00203ffffc00821e8892c80c40298a80000040817"
			"6800000b50800000df16017c000000000be0001800000003dff0708050e01a19900053300ee8000000002f80004fc000001c82c662fda2a8"},
		{"session browse", session, PACK_MODE_BROWSE_TRANSFER,
			"1a00202c8030020092c800a62a54662fda00"},
		{"session update", session, PACK_MODE_UPDATE_ENTITY,
			"24b203100a62a05da0017c000000000be0001800000003dff07080519900053300ee8000000002f80004fc000001c823317ed080"},
		{"force join", blue, PACK_MODE_JOIN_TRANSFER,
			"510020080203ffffe00203fffff0020000000000000000000000000000000000000000000000000000000000000000000000000000000000"
			"00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000008080000000be000000000"
			"0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
			"000000000000000000000000000000000000002030280f00040014000c000000000000000000000000000000000000000000000000000000"
			"0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
			"0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000020"
			"12d340"},
		{"force browse", blue, PACK_MODE_BROWSE_TRANSFER,
			"5100203ffffe00203fffff0020169a"},
		{"group join", group, PACK_MODE_JOIN_TRANSFER,
			"d08020207ffff880101ffffffffffe5a04d2400a20"},
		{"group saved", group, PACK_MODE_SAVED_GAME,
			"d08020207ffff840080ffffffffff4200203fffffffffc0ee8000000008e400000070179681349028c0b40"},
	};
	for (const pinned_stream &s : streams)
	{
		// Each stream is packed separately and checked with EXPECT, so one mismatch does not hide
		// the others and its name tells which layout moved.
		const std::vector<unsigned char> bytes = pack_entity_alone(s.en, s.pack_mode);
		EXPECT_EQ(hex_of_bytes(bytes.data(), bytes.size()), s.hex) << s.name;
	}
}

}  // namespace
