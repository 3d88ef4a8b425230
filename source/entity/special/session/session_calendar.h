#pragma once
// The session's calendar: the month table (no leap years), the day segments, the time
// of day tables and the date arithmetic.

enum month_types
{
	MONTH_JANUARY,
	MONTH_FEBRUARY,
	MONTH_MARCH,
	MONTH_APRIL,
	MONTH_MAY,
	MONTH_JUNE,
	MONTH_JULY,
	MONTH_AUGUST,
	MONTH_SEPTEMBER,
	MONTH_OCTOBER,
	MONTH_NOVEMBER,
	MONTH_DECEMBER,
	NUM_MONTH_TYPES
};

struct month_data
{
	const char *name;
	int days;
};

// Month m (1 to 12) is row m - 1; the last row names the end.
extern const month_data month_table[NUM_MONTH_TYPES + 1];

enum day_segment_types
{
	DAY_SEGMENT_TYPE_DAWN,
	DAY_SEGMENT_TYPE_DAY,
	DAY_SEGMENT_TYPE_DUSK,
	DAY_SEGMENT_TYPE_NIGHT,
	NUM_DAY_SEGMENT_TYPES
};

extern const char *day_segment_type_names[NUM_DAY_SEGMENT_TYPES + 1];

constexpr float ONE_DAY = 86400.0f;

// Night before dawn and again from the night start.
int get_day_segment_type(float time_of_day);
float get_day_segment_start_time(int segment);

// A starting point of the table moved by up to a quarter hour either way. It draws from
// a generator of its own seeded from the millisecond clock, so that the shared
// generator's sequence is not disturbed by a session being made.
float get_random_time_of_day(void);
// The same draws from a given seed.
float get_random_time_of_day_from_seed(int seed);
// Fatal "SESSION: No time of day specified for preset %d" for a preset not in the table.
float get_preset_time_of_day(int preset);

// Adds days to a date. The sum is normalised before it is stored anywhere narrower, so
// that the 31st plus one is the 1st of the next month; a month outside 1 to 12 counts as
// January. The year is kept within 11 bits.
void advance_date(int *day, int *month, int *year, int days);
