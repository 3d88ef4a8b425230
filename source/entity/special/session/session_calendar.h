#pragma once
// The session's calendar: the month table (no leap years) and the day segments.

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
