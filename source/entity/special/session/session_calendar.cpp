#include "source/entity/special/session/session_calendar.h"

const month_data month_table[NUM_MONTH_TYPES + 1] = {{"JANUARY", 31}, {"FEBRUARY", 28}, {"MARCH", 31}, {"APRIL", 30},
	{"MAY", 31}, {"JUNE", 30}, {"JULY", 31}, {"AUGUST", 31}, {"SEPTEMBER", 30}, {"OCTOBER", 31}, {"NOVEMBER", 30},
	{"DECEMBER", 31}, {"NUM_MONTH_TYPES", 0}};

const char *day_segment_type_names[NUM_DAY_SEGMENT_TYPES + 1] = {"DAY_SEGMENT_TYPE_DAWN", "DAY_SEGMENT_TYPE_DAY",
	"DAY_SEGMENT_TYPE_DUSK", "DAY_SEGMENT_TYPE_NIGHT", "NUM_DAY_SEGMENT_TYPES"};
