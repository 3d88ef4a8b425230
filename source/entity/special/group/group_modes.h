#pragma once
// A group's mode (INT_TYPE_GROUP_MODE) with its name table.

enum group_mode_types
{
	GROUP_MODE_INVALID,
	GROUP_MODE_IDLE,
	GROUP_MODE_BUSY,
	NUM_GROUP_MODE_TYPES
};

extern const char *group_mode_names[NUM_GROUP_MODE_TYPES + 1];
