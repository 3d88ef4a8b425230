/*
 * Sorts a time of day in seconds into one of four segments, gives a session a starting time at
 * random or by preset number, and carries a date forward by days. It works from constant tables
 * and its arguments and keeps no state between calls. The clock-driven pick only supplies a seed
 * to the seeded one, so the same seed gives the same time.
 */
#include "source/entity/special/session/session_calendar.h"

#include <cmath>

#include "engine/maths/maths.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"

const month_data month_table[NUM_MONTH_TYPES + 1] = {{"JANUARY", 31}, {"FEBRUARY", 28}, {"MARCH", 31}, {"APRIL", 30},
	{"MAY", 31}, {"JUNE", 30}, {"JULY", 31}, {"AUGUST", 31}, {"SEPTEMBER", 30}, {"OCTOBER", 31}, {"NOVEMBER", 30},
	{"DECEMBER", 31}, {"NUM_MONTH_TYPES", 0}};

const char *day_segment_type_names[NUM_DAY_SEGMENT_TYPES + 1] = {"DAY_SEGMENT_TYPE_DAWN", "DAY_SEGMENT_TYPE_DAY",
	"DAY_SEGMENT_TYPE_DUSK", "DAY_SEGMENT_TYPE_NIGHT", "NUM_DAY_SEGMENT_TYPES"};

namespace {

const float day_segment_start_times[NUM_DAY_SEGMENT_TYPES] = {21600.0f, 28800.0f, 64800.0f, 72000.0f};

const float random_time_of_day_starts[] = {1800.0f, 19800.0f, 32400.0f, 43200.0f, 54000.0f, 63000.0f};

struct time_of_day_preset
{
	int preset;
	float seconds;
};

const time_of_day_preset time_of_day_presets[] = {{2, 20700.0f}, {3, 42600.0f}, {4, 55200.0f}, {5, 70200.0f}, {6, 85500.0f}, {-1, 0.0f}};

}  // namespace

int get_day_segment_type(float time_of_day)
{
	// Tested from the latest start downwards, so the first match is the segment; 21599 matches
	// none and falls through to night.
	if (time_of_day >= day_segment_start_times[DAY_SEGMENT_TYPE_NIGHT])
		return DAY_SEGMENT_TYPE_NIGHT;
	if (time_of_day >= day_segment_start_times[DAY_SEGMENT_TYPE_DUSK])
		return DAY_SEGMENT_TYPE_DUSK;
	if (time_of_day >= day_segment_start_times[DAY_SEGMENT_TYPE_DAY])
		return DAY_SEGMENT_TYPE_DAY;
	if (time_of_day >= day_segment_start_times[DAY_SEGMENT_TYPE_DAWN])
		return DAY_SEGMENT_TYPE_DAWN;
	return DAY_SEGMENT_TYPE_NIGHT;
}

float get_day_segment_start_time(int segment)
{
	ASSERT(segment >= 0 && segment < NUM_DAY_SEGMENT_TYPES);
	return day_segment_start_times[segment];
}

float get_random_time_of_day_from_seed(int seed)
{
	int r1 = get_seeded_random_value(&seed);
	float t = random_time_of_day_starts[r1 % 6];
	int r2 = get_seeded_random_value(&seed);
	// A second draw of 24576 gives 0.5 of 900, so 450 seconds later; a draw of 0 gives 900
	// earlier.
	t += std::floor((float)(r2 - 16384) / 16384.0f * 60.0f * 15.0f);
	if (t < 0.0f)
		t += ONE_DAY;
	else if (t >= ONE_DAY)
		t -= ONE_DAY;
	return t;
}

float get_random_time_of_day(void)
{
	return get_random_time_of_day_from_seed((int)get_system_milliseconds());
}

float get_preset_time_of_day(int preset)
{
	for (const time_of_day_preset *p = time_of_day_presets; p->preset != -1; p++)
		if (p->preset == preset)
			return p->seconds;
	report_fatal_error("SESSION: No time of day specified for preset %d", preset);
}

void advance_date(int *day, int *month, int *year, int days)
{
	int d = *day + days, m = *month, y = *year;
	if (m < 1 || m > NUM_MONTH_TYPES)
		m = 1;
	// 30 January plus 31 days is 61: less 31 leaves 30, which still exceeds February's 28, so it
	// ends on 2 March.
	while (d > month_table[m - 1].days)
	{
		d -= month_table[m - 1].days;
		if (++m > NUM_MONTH_TYPES)
		{
			m = 1;
			y = (y + 1) & 0x7ff;
		}
	}
	*day = d;
	*month = m;
	*year = y;
}
